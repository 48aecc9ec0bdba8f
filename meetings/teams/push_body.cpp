// What the push channel's requests carry: gzip bodies, inflated by the one
// bounded inflate (platform/gzip.h), and the trace switch.
#include "meetings/teams/push_body.h"

#include "platform/gzip.h"

#include <QLoggingCategory>
#include <cstdlib>

namespace kvn::teams {

namespace {

constexpr qsizetype kMostInflated = 16 * 1024 * 1024;

}  // namespace

QByteArray gunzip(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    Inflated inflated = kvn::gunzip(data, kMostInflated);
    if (inflated.pastMost)
        qWarning() << "Teams: a compressed push body inflates past 16 MiB; dropped";
    else if (!inflated.error.empty())
        qWarning().noquote() << "Teams: a compressed push body was refused:" << inflated.error.c_str();
    return std::move(inflated.bytes);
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
