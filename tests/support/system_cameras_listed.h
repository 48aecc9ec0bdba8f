#pragma once
// Waits for the media back end's first camera list, which camera pages and
// camera inputs wait for in the program. GUI thread.
#include "sources/capture/system_cameras.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace kvn::test {

inline bool awaitSystemCameras(int timeoutMs = 20000)
{
    startSystemCameraProbe();
    QElapsedTimer clock;
    clock.start();
    while (!systemCamerasReady() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return systemCamerasReady();
}

}  // namespace kvn::test
