#pragma once
// What the Zoom plug-in prints (its standard output and error, merged),
// as log lines: split at each LF, trimmed, read as UTF-8 (ill-formed bytes
// replaced), secrets masked; a line that grows past kMaxLineBytes without
// its LF is logged in pieces of that size, so that a plug-in printing
// without end holds no growing buffer. One per process; GUI thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvn::zoom {

class PluginLines {
public:
    static constexpr qsizetype kMaxLineBytes = 4096;

    // The lines the bytes complete (empty ones left out).
    QStringList take(const QByteArray& bytes);
    // What is left without its LF, when the process has ended.
    QStringList finish();

private:
    QByteArray pending_;
};

}  // namespace kvn::zoom
