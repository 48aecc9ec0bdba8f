#include "sources/capture/system_cameras.h"

#include "platform/unjoined_work.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>

#include <atomic>
#include <thread>
#include <vector>

namespace kvn {

namespace {

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
};

// Lives as long as the process: the probe's thread may outlive main when
// the back end never answers.
struct CameraProbe {
    std::atomic<bool> ready{false};
    bool started = false;               // GUI thread
    std::vector<Waiter> waiters;        // GUI thread
    QObject* receiver = nullptr;        // on the GUI thread, never deleted: the answer's address
};

CameraProbe& cameraProbe()
{
    static auto* probe = new CameraProbe;
    return *probe;
}

void announceReady()
{
    CameraProbe& probe = cameraProbe();
    probe.ready = true;
    const std::vector<Waiter> waiting = std::move(probe.waiters);
    probe.waiters.clear();
    for (const Waiter& waiter : waiting)
        if (waiter.context)
            waiter.then();
}

}  // namespace

void startSystemCameraProbe()
{
    CameraProbe& probe = cameraProbe();
    if (probe.started || !QCoreApplication::instance())
        return;
    probe.started = true;
    probe.receiver = new QObject;
    // The program may end while the back end is still loading: it then
    // ends without the back end's clean-up, which would wait for this thread.
    beginUnjoinedWork();
    std::thread([&probe] {
        QMediaDevices::videoInputs();
        endUnjoinedWork();
        QMetaObject::invokeMethod(probe.receiver, &announceReady, Qt::QueuedConnection);
    }).detach();
}

bool systemCamerasReady() { return cameraProbe().ready; }

void whenSystemCamerasReady(QObject* context, std::function<void()> then)
{
    CameraProbe& probe = cameraProbe();
    if (probe.ready) {
        then();
        return;
    }
    probe.waiters.push_back({context, std::move(then)});
    startSystemCameraProbe();
}

}  // namespace kvn
