#include "remote/tcp_lines.h"

#include <algorithm>

namespace kvn::net {

namespace {
// Taken bytes are let go once they are this many, or all there is: a client
// sending many short lines in one read costs one move, not one a line.
constexpr qsizetype kCompactAt = 65536;
}  // namespace

std::optional<QString> nextTcpLine(const QByteArray& data, qsizetype& start, qsizetype searchFrom)
{
    const qsizetype end = data.indexOf('\n', std::max(start, searchFrom));
    if (end < 0)
        return std::nullopt;
    qsizetype length = end - start;
    if (length > 0 && data[end - 1] == '\r')
        --length;
    QString text = QString::fromUtf8(data.constData() + start, length).trimmed();
    start = end + 1;
    return text;
}

bool tlsRecordAt(const QByteArray& data, qsizetype start)
{
    return start < data.size() && static_cast<unsigned char>(data[start]) == 0x16;
}

void TcpLines::append(const QByteArray& bytes)
{
    if (start_ >= kCompactAt && start_ < bytes_.size()) {
        bytes_.remove(0, start_);
        scanned_ -= start_;
        start_ = 0;
    }
    bytes_ += bytes;
}

std::optional<QString> TcpLines::next()
{
    if (tooLong_)
        return std::nullopt;
    const qsizetype end = bytes_.indexOf('\n', std::max(start_, scanned_));
    const qsizetype stop = end < 0 ? bytes_.size() : end;
    // The line's length leaves its end out, the '\r' of a CR LF too (or the
    // one an unfinished line holds last, which may be one).
    const qsizetype length = stop - start_ - (stop > start_ && bytes_[stop - 1] == '\r' ? 1 : 0);
    if (end < 0 || length > kMaxTcpLine) {
        scanned_ = stop;
        tooLong_ = length > kMaxTcpLine;
        return std::nullopt;
    }
    std::optional<QString> line = nextTcpLine(bytes_, start_, end);
    scanned_ = start_;
    // All taken: what held a long line is let go, not kept for an idle client.
    if (start_ == bytes_.size()) {
        bytes_ = QByteArray();
        start_ = scanned_ = 0;
    }
    return line;
}

}  // namespace kvn::net
