/*
 * Keeps at most one sender camera live per process in an atomic pointer and feeds its pictures at
 * an even rate into a shared frame buffer. Creating a camera makes the buffer first and then
 * claims the pointer; deleting gives up the pointer before the object goes. The other calls first
 * compare their handle with that pointer.
 */
#include "vcam/camera_api.h"

#include "vcam/frame_exchange.h"

#include <atomic>
#include <new>

namespace softcam {

struct SenderCamera {
    FrameExchange exchange;
    PerfTimer pacing;  // the start of the current frame period
};

namespace {

constexpr float kPollSeconds = 0.001f;
constexpr float kLateFactor = 1.5f;  // a picture later than this many periods restarts the cadence

// The one live camera of this library in this process.
std::atomic<SenderCamera*> activeCamera{nullptr};

// Compares the address alone and does not read through the handle.
bool isLive(SenderCamera* camera) { return camera && camera == activeCamera.load(); }

}  // namespace

SenderCamera* createCamera(const std::string& instanceName, int width, int height, float framerate)
{
    if (activeCamera.load())
        return nullptr;  // no buffer made only to be dropped again
    FrameExchange exchange = FrameExchange::createAsSender(instanceName, width, height, framerate);
    if (!exchange.isOpen())
        return nullptr;
    // If the allocation fails, the local exchange still owns the buffer and closes it on return.
    auto* camera = new (std::nothrow) SenderCamera{std::move(exchange), PerfTimer()};
    if (!camera)
        return nullptr;
    SenderCamera* none = nullptr;
    if (!activeCamera.compare_exchange_strong(none, camera)) {
        delete camera;  // another thread's camera won
        return nullptr;
    }
    return camera;
}

void deleteCamera(SenderCamera* camera)
{
    // A failed exchange overwrites its expected value, hence the copy. Of two simultaneous
    // deletes, one wins the exchange and goes on to free the camera.
    SenderCamera* live = camera;
    if (!camera || !activeCamera.compare_exchange_strong(live, nullptr))
        return;
    // Clearing the flag first lets receivers see the end at once instead of waiting for the
    // heartbeat to time out.
    camera->exchange.markStopped();
    delete camera;
}

void sendFrame(SenderCamera* camera, const void* picture)
{
    if (!isLive(camera) || !picture)
        return;
    FrameExchange& exchange = camera->exchange;
    const float fps = exchange.frameRate();
    if (fps > 0) {
        // The first picture starts the cadence and goes out without waiting.
        if (exchange.frameCount() == 0) {
            camera->pacing.reset();
        } else {
            const float period = 1.0f / fps;
            const float elapsed = camera->pacing.elapsed();
            if (elapsed < period)
                preciseSleep(period - elapsed);
            // At 50 fps the period is 20 ms. A picture after 15 ms sleeps 5 and one after 25 ms
            // goes at once, and both move the start on by 20, so small delays are made up. From 30
            // ms on the cadence restarts, which avoids a burst of catching up.
            if (elapsed < kLateFactor * period)
                camera->pacing.advance(period);
            else
                camera->pacing.reset();
        }
    }
    exchange.publish(picture);
}

bool isConnected(SenderCamera* camera) { return isLive(camera) && camera->exchange.isReceiverAttached(); }

bool waitForConnection(SenderCamera* camera, float timeout)
{
    if (!isLive(camera))
        return false;
    const PerfTimer waited;
    if (camera->exchange.isReceiverAttached())
        return true;
    for (;;) {
        if (timeout > 0 && waited.elapsed() >= timeout)
            return false;
        preciseSleep(kPollSeconds);
        if (camera->exchange.isReceiverAttached())
            return true;
    }
}

}  // namespace softcam
