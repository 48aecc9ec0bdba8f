#pragma once
// Log lines a Browser page makes happen: what it was refused, what its page
// host says, what of it cannot be captured. A page may try thousands of
// times a second: of each page's lines, and of the hosts' together, at most
// 20 a minute are written, the rest counted in the next one. GUI thread.
#include <QElapsedTimer>
#include <QString>

namespace kvn {

// One page's lines (or the hosts' together).
class PageLines {
public:
    void log(const QString& line);

private:
    QElapsedTimer minute_;
    int written_ = 0;
    int dropped_ = 0;
};

// "Web Browser: <text>", among the hosts' lines.
void logBrowserRefusal(const QString& text);
// `line` as it stands ("Web Browser alert: …"), among the hosts' lines.
void logBrowserLine(const QString& line);

}  // namespace kvn
