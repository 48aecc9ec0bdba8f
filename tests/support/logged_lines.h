#pragma once
// Collects every message Qt's logging gets while it lives, from any thread;
// each collection starts empty, also when tests share a process.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <mutex>

namespace kvn::test {

class LoggedLines {
public:
    LoggedLines()
    {
        {
            std::lock_guard lock(mutex());
            lines().clear();
        }
        previous_ = qInstallMessageHandler(&LoggedLines::keep);
    }
    ~LoggedLines() { qInstallMessageHandler(previous_); }
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    // Every line so far, one a line.
    QString text() const
    {
        std::lock_guard lock(mutex());
        return lines().join('\n');
    }
    // The first line holding `part`, or an empty one.
    QString first(const QString& part) const
    {
        std::lock_guard lock(mutex());
        const QStringList found = lines().filter(part);
        return found.isEmpty() ? QString() : found.front();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList kept;
        return kept;
    }
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard lock(mutex());
        lines() << text;
    }

    QtMessageHandler previous_;
};

}  // namespace kvn::test
