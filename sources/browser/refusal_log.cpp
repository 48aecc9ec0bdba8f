/*
 * Limits page-driven log lines per window of a minute, which opens with a line rather than by the
 * clock.
 */
#include "sources/browser/refusal_log.h"

#include "app/log.h"

namespace kvn {

namespace {
constexpr int kLinesAMinute = 20;
}  // namespace

void PageLines::log(const QString& line)
{
    if (!minute_.isValid() || minute_.elapsed() > 60000) {
        minute_.start();
        written_ = 0;
    }
    if (written_ >= kLinesAMinute) {
        ++dropped_;
        return;
    }
    ++written_;
    // The count outlives the window: after 50 quick lines, 20 are written, and the next window's
    // first line reports 30.
    if (dropped_ > 0) {
        logInfo(QStringLiteral("Web Browser: %1 more lines of pages were not logged").arg(dropped_));
        dropped_ = 0;
    }
    logInfo(line);
}

void logBrowserLine(const QString& line)
{
    static PageLines hosts;
    hosts.log(line);
}

void logBrowserRefusal(const QString& text) { logBrowserLine(QStringLiteral("Web Browser: ") + text); }

}  // namespace kvn
