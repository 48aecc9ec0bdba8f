#pragma once
// Log lines for what a Browser page was refused. A page may try thousands of
// times a second: at most 20 lines a minute are written, the rest counted
// in the next one. GUI thread.
#include <QString>

namespace kvn {

void logBrowserRefusal(const QString& text);

}  // namespace kvn
