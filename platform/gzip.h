#pragma once
// gzip data (RFC 1952) inflated by zlib's own gzip mode, which parses the
// header (extra field, name, comment, header CRC) and checks the trailer's
// CRC-32 and length, with a ceiling on what the stream may make: a few
// kilobytes of it can name gigabytes. The one inflate of outside gzip
// (pushed Teams bodies, compressed SVG). Any thread.
#include <QByteArray>
#include <QByteArrayView>
#include <string>

namespace kvn {

struct Inflated {
    QByteArray bytes;       // the whole content; empty on an error
    bool pastMost = false;  // it would have made more than it may
    std::string error;      // empty when whole: "it inflates past 16 MB", zlib's text, …
};

// The content of `data`, refused when it would be more than `most` bytes
// (checked as it inflates, so that no more than that is ever held).
Inflated gunzip(QByteArrayView data, qsizetype most);

// Whether `data` begins as gzip does (its two magic bytes).
bool looksGzipped(QByteArrayView data);

}  // namespace kvn
