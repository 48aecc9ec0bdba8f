#pragma once
// Log lines a Browser page makes happen: what it was refused, what its page
// host says. A page may try thousands of times a second: at most 20 lines
// a minute are written, the rest counted in the next one. GUI thread.
#include <QString>

namespace kvn {

// "Web Browser: <text>".
void logBrowserRefusal(const QString& text);
// `line` as it stands ("Web Browser alert: …").
void logBrowserLine(const QString& line);

}  // namespace kvn
