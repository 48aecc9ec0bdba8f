/*
 * Polls a name list until it has entries, pausing between polls in a nested event loop.
 */
#include "devices/netvideo/first_list.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace kvn::netout {

namespace {

void waitWithEventsMs(int ms)
{
    // Without an application object there is no event loop to run, so the thread just sleeps.
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

std::vector<std::string> firstList(const std::function<std::vector<std::string>()>& names, int waits, int waitMs)
{
    std::vector<std::string> list = names();
    // With waits = 15 and waitMs = 100, names() runs at most 16 times over about 1.5 s.
    for (int wait = 0; list.empty() && wait < waits; ++wait) {
        waitWithEventsMs(waitMs);
        list = names();
    }
    return list;
}

}  // namespace kvn::netout
