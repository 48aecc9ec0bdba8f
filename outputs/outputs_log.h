#pragma once
// The outputs log: what the outputs did, a line each, with its time. Keys,
// passwords and passphrases are masked; every line also goes to standard
// output ("[outputs] …", without the time) and to kavren.log. GUI thread:
// a thread of its own posts its line to the GUI thread instead.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace kvn {

class OutputsLog {
public:
    // `added` receives each line as it is kept, with its time.
    explicit OutputsLog(std::function<void(const QString& line)> added = {});

    // Adds "HH:mm:ss <text>"; past 300 lines the oldest 100 go.
    void add(const std::string& text);
    const QStringList& lines() const { return lines_; }

private:
    std::function<void(const QString&)> added_;
    QStringList lines_;
};

}  // namespace kvn
