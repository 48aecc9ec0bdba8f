// The program's device registry and the glue around it: the probe of the
// program's own executable, the exit guard, the GUI thread's no-wait rule
// and the queued notices.
#include "devices/decklink/decklink_devices.h"

#include "app/log.h"
#include "devices/decklink/device_documents.h"
#include "devices/decklink/device_notices.h"
#include "devices/decklink/device_registry.h"
#include "devices/decklink/driver_guard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace kvn::decklink {

namespace {

DeviceNotices& notices() { return DeviceNotices::instance(); }

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString programPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// GUI thread: pages read the driver's state again once a request of the
// device thread has run long enough for the driver to count as stalled;
// one timer at a time follows the device thread's requests.
struct StallWatch {
    bool armed = false;
    std::int64_t noticedSince = 0;  // the request whose stall was told
};

StallWatch& stallWatch()
{
    static StallWatch watch;
    return watch;
}

void checkStall()
{
    QCoreApplication* app = QCoreApplication::instance();
    StallWatch& watch = stallWatch();
    watch.armed = false;
    const DeviceRegistry::Busy busy = programRegistry().busy();
    if (!app || busy.sinceMs == 0)
        return;
    if (busy.untilStalledMs > 0) {
        watch.armed = true;
        QTimer::singleShot(int(busy.untilStalledMs) + 1, app, checkStall);
        return;
    }
    if (watch.noticedSince != busy.sinceMs) {
        watch.noticedSince = busy.sinceMs;
        Q_EMIT notices().changed();
    }
}

// Device thread, as it takes a request.
void watchForStall()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {
                if (!stallWatch().armed)
                    checkStall();
            },
            Qt::QueuedConnection);
}

}  // namespace

DeviceRegistry& programRegistry()
{
    static DeviceRegistry* program = [] {
        DeviceRegistry::Options options;
        options.probe = [] { return probeDriver(programPath()); };
        options.callerMayWait = [] { return !onGuiThread(); };
        options.onStart = [] { std::atexit(exitGuard); };
        options.onBusy = watchForStall;
        options.onPublished = [] { Q_EMIT notices().changed(); };
        options.describe = readDocuments;
        options.onDocuments = [] { Q_EMIT notices().documentsChanged(); };
        return new DeviceRegistry(std::move(options));  // never destroyed: its thread runs to the end
    }();
    return *program;
}

namespace {

DeviceRegistry& registry() { return programRegistry(); }

std::mutex usageMutex;
std::function<QString(const QString&)> usageAnswer;

}  // namespace

void startWorker() { registry().startWorker(); }
std::vector<DeviceInfo> devices(bool refresh) { return registry().devices(refresh); }
std::optional<DeviceInfo> findDevice(const QString& key) { return registry().findDevice(key); }
bool isAvailable() { return registry().isAvailable(); }
QString driverVersion() { return registry().driverVersion(); }
bool devicesKnown() { return registry().enumerated(); }
bool driverResponsive() { return registry().driverResponsive(); }
QString driverStatusText() { return registry().driverStatusText(); }

void requestStart()
{
    static const bool hungThisBoot = sameBoot(storedHungBoot(), bootWallClockMs());
    if (!hungThisBoot)
        registry().requestStart();
}

void exitGuard()
{
    if (!registry().busyInDriver())
        return;
    flushLogFile();
    std::fflush(nullptr);
    ::_exit(0);
}

void devicesChanged(QObject* context, std::function<void()> notice)
{
    QObject::connect(&notices(), &DeviceNotices::changed, context, std::move(notice), Qt::QueuedConnection);
}

QString deviceUsage(const QString& key)
{
    std::function<QString(const QString&)> answer;
    {
        std::lock_guard lock(usageMutex);
        answer = usageAnswer;
    }
    return answer ? answer(key) : QString();
}

void setDeviceUsage(std::function<QString(const QString& key)> usage)
{
    std::lock_guard lock(usageMutex);
    usageAnswer = std::move(usage);
}

DeviceNotices& DeviceNotices::instance()
{
    static DeviceNotices* object = new DeviceNotices;  // lives until the process ends, like the device thread
    return *object;
}

}  // namespace kvn::decklink
