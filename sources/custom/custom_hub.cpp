/*
 * Stores a status and a log for each input key behind one mutex. Readers get copies, so they can
 * use them without the lock. Writers create the entry on first use and emit after the locked scope
 * ends, because a directly connected slot that reads the Hub would otherwise deadlock on the
 * non-recursive mutex.
 */
#include "sources/custom/custom_hub.h"

#include <map>
#include <mutex>

namespace kvn::custom {

struct Hub::Impl {
    mutable std::mutex mutex;
    std::map<std::string, Status, std::less<>> statuses;
    std::map<std::string, QStringList, std::less<>> logs;
};

Hub::Hub() : d(std::make_unique<Impl>()) {}
Hub::~Hub() = default;

Hub& Hub::instance()
{
    static Hub* hub = new Hub;  // alive until exit, whatever thread asks first
    return *hub;
}

Status Hub::status(const std::string& key) const
{
    std::lock_guard lock(d->mutex);
    const auto it = d->statuses.find(key);
    // An unknown key reads as a default Status, and no entry is created.
    return it != d->statuses.end() ? it->second : Status{};
}

void Hub::update(const std::string& key, const std::function<void(Status&)>& fn, bool notify)
{
    {
        std::lock_guard lock(d->mutex);
        Status& status = d->statuses[key];
        fn(status);
        // Raised under the same lock as fn's change, so no reader sees one without the other.
        // Silent updates leave it alone.
        if (notify)
            ++status.revision;
    }
    if (notify)
        Q_EMIT changed(QString::fromStdString(key));
}

void Hub::appendLog(const std::string& key, const QString& text)
{
    {
        std::lock_guard lock(d->mutex);
        QStringList& lines = d->logs[key];
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            lines.append(line);
        }
        // Drops the oldest lines: 398 held plus 5 new removes 3.
        if (lines.size() > kLogLines)
            lines.remove(0, lines.size() - kLogLines);
    }
    Q_EMIT logged(QString::fromStdString(key));
}

QStringList Hub::log(const std::string& key) const
{
    std::lock_guard lock(d->mutex);
    const auto it = d->logs.find(key);
    return it != d->logs.end() ? it->second : QStringList();
}

void Hub::forget(const std::string& key)
{
    std::lock_guard lock(d->mutex);
    d->statuses.erase(key);
    d->logs.erase(key);
}

}  // namespace kvn::custom
