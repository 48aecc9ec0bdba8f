// gzip's header read step by step, every length checked against the data,
// then the raw deflate stream inflated with a ceiling on what it may make.
#include "meetings/teams/push_body.h"

#include <QLoggingCategory>
#include <cstdlib>
#include <zlib.h>

namespace kvn::teams {

namespace {

constexpr qsizetype kMostInflated = 16 * 1024 * 1024;
constexpr unsigned char kExtra = 0x04, kName = 0x08, kComment = 0x10, kHeaderCrc = 0x02;

// Past the next zero byte from `offset`; -1 when there is none.
qsizetype pastZero(const QByteArray& data, qsizetype offset)
{
    const qsizetype zero = data.indexOf('\0', offset);
    return zero < 0 ? -1 : zero + 1;
}

}  // namespace

QByteArray gunzip(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    if (data.size() <= 17 || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 0x08)
        return {};
    const unsigned char flags = bytes[3];
    qsizetype offset = 10;
    if (flags & kExtra)
        offset = 12 + (qsizetype(bytes[10]) | (qsizetype(bytes[11]) << 8));
    if ((flags & kName) && offset < data.size())
        offset = pastZero(data, offset);
    if ((flags & kComment) && offset >= 0 && offset < data.size())
        offset = pastZero(data, offset);
    if (offset < 0)
        return {};
    if (flags & kHeaderCrc)
        offset += 2;
    const qsizetype end = data.size() - 8;
    if (offset >= end)
        return {};

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = const_cast<Bytef*>(bytes + offset);
    stream.avail_in = uInt(end - offset);
    QByteArray out;
    int result = Z_OK;
    while (result == Z_OK) {
        if (out.size() > kMostInflated) {
            qWarning() << "Teams: a compressed body inflates past 16 MiB; dropped";
            inflateEnd(&stream);
            return {};
        }
        const qsizetype had = out.size();
        const qsizetype room = std::min<qsizetype>(std::max<qsizetype>(had, 65536), kMostInflated - had + 1);
        out.resize(had + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        stream.avail_out = uInt(room);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(had + (room - qsizetype(stream.avail_out)));
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;  // the stream stops before its end
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return {};
    if (out.size() > kMostInflated) {
        qWarning() << "Teams: a compressed body inflates past 16 MiB; dropped";
        return {};
    }
    return out;
}

int traceLevel()
{
    static const int level = [] {
        const char* value = std::getenv("KVN_TEAMS_TRACE");
        return value ? std::atoi(value) : 0;
    }();
    return level;
}

}  // namespace kvn::teams
