// gzip data inflated by zlib's own gzip mode: it parses the header (extra
// field, name, comment, header CRC) and checks the trailer's CRC-32 and
// length, with a ceiling on what the stream may make.
#include "meetings/teams/push_body.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>
#include <zlib.h>

namespace kvn::teams {

namespace {

constexpr qsizetype kMostInflated = 16 * 1024 * 1024;
// windowBits for inflateInit2: the largest window, gzip wrapping only.
constexpr int kGzipOnly = 16 + MAX_WBITS;

}  // namespace

QByteArray gunzip(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    z_stream stream{};
    if (inflateInit2(&stream, kGzipOnly) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    int result = Z_OK;
    while (result == Z_OK) {
        const qsizetype had = out.size();
        if (had > kMostInflated)
            break;
        const qsizetype room = std::min<qsizetype>(std::max<qsizetype>(had, 65536), kMostInflated - had + 1);
        out.resize(had + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        stream.avail_out = uInt(room);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(had + (room - qsizetype(stream.avail_out)));
        if (result == Z_BUF_ERROR && stream.avail_in > 0)
            result = Z_OK;  // only the output was full
    }
    const char* why = stream.msg;
    inflateEnd(&stream);
    if (out.size() > kMostInflated) {
        qWarning() << "Teams: a compressed push body inflates past 16 MiB; dropped";
        return {};
    }
    // Z_STREAM_END comes only after the trailer's CRC-32 and length matched.
    if (result != Z_STREAM_END) {
        qWarning().noquote() << "Teams: a compressed push body was refused:"
                             << (why ? why : result == Z_BUF_ERROR ? "the data ends early" : "not gzip data");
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
