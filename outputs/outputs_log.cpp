/*
 * Masks the text once, then hands that same masked text to the kept list, standard output, the
 * program log and the callback.
 */
#include "outputs/outputs_log.h"
#include "app/log.h"
#include "sources/url_redaction.h"

#include <QTime>
#include <cstdio>

namespace kvn {

namespace {
constexpr int kMaxLogLines = 300;
constexpr int kLogLinesDropped = 100;
}  // namespace

OutputsLog::OutputsLog(std::function<void(const QString& line)> added) : added_(std::move(added)) {}

void OutputsLog::add(const std::string& text)
{
    const std::string shown = redactAddresses(text);
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + QString::fromStdString(shown);
    lines_.append(line);
    // The 301st line triggers the cut and leaves 201, so trimming happens once per 100 further
    // lines.
    if (lines_.size() > kMaxLogLines)
        lines_.remove(0, kLogLinesDropped);
    std::printf("[outputs] %s\n", shown.c_str());
    // Piped standard output is block-buffered, so without this a reader would get lines late.
    std::fflush(stdout);
    logInfo(QStringLiteral("Outputs: ") + QString::fromStdString(shown));
    // Runs last, when lines() already holds the line; calling an empty std::function would throw.
    if (added_)
        added_(line);
}

}  // namespace kvn
