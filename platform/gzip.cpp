/*
 * Inflates a gzip stream into one growing buffer and stops as soon as the output passes a limit.
 * The limit is noticed by leaving room for one byte more than allowed, so a stream of exactly the
 * limit still passes. Whatever goes wrong ends as text in `error` with the bytes dropped, so a
 * caller gets the whole content or none of it.
 */
#include "platform/gzip.h"

#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace kvn {

namespace {

// windowBits for inflateInit2: the largest window, gzip wrapping only.
constexpr int kGzipOnly = 16 + MAX_WBITS;
constexpr qsizetype kFirstRoom = 65536;

// Rounds to the nearest whole megabyte of 1048576 bytes: 16777216 gives "16 MB", 1572864 (1.5)
// gives "2 MB".
std::string megabytes(qsizetype bytes)
{
    return std::to_string(std::llround(double(bytes) / double(1 << 20))) + " MB";
}

}  // namespace

bool looksGzipped(QByteArrayView data)
{
    // The casts matter where char is signed: 0x8b would otherwise compare as a negative number and
    // never match.
    return data.size() >= 2 && quint8(data[0]) == 0x1f && quint8(data[1]) == 0x8b;
}

Inflated gunzip(QByteArrayView data, qsizetype most)
{
    Inflated made;
    z_stream stream{};
    if (data.isEmpty() || inflateInit2(&stream, kGzipOnly) != Z_OK) {
        made.error = "not gzip data";
        return made;
    }
    QByteArray& out = made.bytes;
    int result = Z_OK;
    qsizetype left = data.size();
    const char* next = data.data();
    while (result == Z_OK && out.size() <= most) {
        // zlib counts its input in 32 bits.
        if (stream.avail_in == 0 && left > 0) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
            stream.avail_in = uInt(std::min<qsizetype>(left, qsizetype(1) << 30));
            next += stream.avail_in;
            left -= stream.avail_in;
        }
        const qsizetype had = out.size();
        // Room doubles the buffer (65536, 65536, 131072, …) but never goes more than one byte past
        // `most`: with `most` 100 the first room is 101, and a 101st byte ends the loop.
        const qsizetype room = std::min<qsizetype>(std::max<qsizetype>(had, kFirstRoom), most - had + 1);
        out.resize(had + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        stream.avail_out = uInt(room);
        result = inflate(&stream, Z_NO_FLUSH);
        // Cut back to what inflate really wrote, since out.size() is both the next write position
        // and the count held against `most`.
        out.resize(had + (room - qsizetype(stream.avail_out)));
        if (result == Z_BUF_ERROR && (stream.avail_in > 0 || left > 0))
            result = Z_OK;  // only the output was full
    }
    const char* why = stream.msg;
    inflateEnd(&stream);
    // Z_STREAM_END comes only after the trailer's CRC-32 and length matched.
    made.pastMost = out.size() > most;
    if (made.pastMost)
        made.error = "it inflates past " + megabytes(most);
    else if (result != Z_STREAM_END)
        made.error = why ? why : result == Z_BUF_ERROR ? "the data ends early" : "not gzip data";
    if (!made.error.empty())
        out = QByteArray();
    return made;
}

}  // namespace kvn
