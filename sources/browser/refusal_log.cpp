#include "sources/browser/refusal_log.h"

#include "app/log.h"

#include <QElapsedTimer>

namespace kvn {

void logBrowserLine(const QString& line)
{
    constexpr int kLinesAMinute = 20;
    static QElapsedTimer minute;
    static int written = 0;
    static int dropped = 0;
    if (!minute.isValid() || minute.elapsed() > 60000) {
        minute.start();
        written = 0;
    }
    if (written >= kLinesAMinute) {
        ++dropped;
        return;
    }
    ++written;
    if (dropped > 0) {
        logInfo(QStringLiteral("Web Browser: %1 more lines of pages were not logged").arg(dropped));
        dropped = 0;
    }
    logInfo(line);
}

void logBrowserRefusal(const QString& text) { logBrowserLine(QStringLiteral("Web Browser: ") + text); }

}  // namespace kvn
