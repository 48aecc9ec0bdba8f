/*
 * Passes each line to a replaceable sink or, while none is set, writes it to standard output.
 */
#include "harness/output.h"

#include <cstdio>

namespace kvn::harness {

namespace {
std::function<void(const QString&)>& lineSink()
{
    // Being local, it is built on first use, so static initialisers elsewhere may print too.
    static std::function<void(const QString&)> sink;
    return sink;
}
}  // namespace

void printLine(const QString& line)
{
    if (lineSink()) {
        lineSink()(line);
        return;
    }
    const QByteArray text = line.toUtf8();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void setLineSink(std::function<void(const QString& line)> sink)
{
    lineSink() = std::move(sink);
}

}  // namespace kvn::harness
