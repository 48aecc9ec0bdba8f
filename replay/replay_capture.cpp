// Pictures and sound of the recording session: the GUI thread's work after
// every frame (audio pumps, queue limits, the capture list) and the render
// thread's frame hook that hands the read-backs to the camera queues.
#include "audio/audio_tap.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine_impl.h"

namespace kvn {

namespace {

ViewKind cameraView(const std::string& slot)
{
    if (slot == "Output")
        return ViewKind{.kind = ViewKind::Output};
    return ViewKind::ofInput(slot);
}

}  // namespace

// Recorders are pumped only while a session records and the Replay settings exist. Otherwise the
// sound is discarded and the capture list emptied, which makes the next onFrame drop its captures.
void ReplayEngine::afterFrame()
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (d->recording && replay) {
        const double now = d->now();
        for (auto& [key, recorder] : d->audio)
            recorder->pump(now);
        const double rate = d->services.frameRate ? d->services.frameRate() : 0.0;
        const int limit = replayQueueLimit(replay->recordingBuffer, rate);
        for (auto& [key, recorder] : d->cameras)
            recorder->setQueueLimit(limit);
        checkDiskSpace();
        const ReplaySize size = replaySessionSize(replay->size);
        std::vector<ReplayCaptureRequest> captures;
        for (auto& [key, recorder] : d->cameras) {
            // A recorder without a configured, non-empty camera slot still gets its queue limit
            // but no capture request.
            if (key >= kReplayCameraSlots || key >= int(replay->cameras.size()))
                continue;
            const std::optional<std::string>& slot = replay->cameras[std::size_t(key)];
            if (!slot || slot->empty())
                continue;
            captures.push_back({"replay:" + std::to_string(key), cameraView(*slot), size.width, size.height, recorder});
        }
        // The list is built before locking, so the render thread waits for no more than a swap.
        std::lock_guard lock(d->captureMutex);
        d->captures.swap(captures);
        return;  // the old list is released after the lock
    }
    for (auto& [key, recorder] : d->audio)
        recorder->discard();
    // Declared before the lock and so destroyed after it: the old requests are let go once the
    // mutex is free.
    std::vector<ReplayCaptureRequest> released;
    std::lock_guard lock(d->captureMutex);
    d->captures.swap(released);
}

// Holds the mutex throughout, so afterFrame cannot replace the list while its requests are being
// drained.
void ReplayEngine::onFrame(std::int64_t frame, double frameRate)
{
    std::lock_guard lock(d->captureMutex);
    const Services& services = d->services;
    std::set<std::string> names;
    for (const ReplayCaptureRequest& request : d->captures)
        names.insert(request.name);
    // Captures named on the previous frame but no longer requested are dropped; the swap below
    // then keeps this frame's names for the next comparison.
    if (services.dropCapture)
        for (const std::string& name : d->captureNames)
            if (!names.count(name))
                services.dropCapture(name);
    d->captureNames.swap(names);
    if (d->captures.empty()) {
        // An empty list ends the run of stamps, so the next session does not continue the old one.
        d->clock.reset();
        return;
    }
    const double periodMs = 1000.0 / std::max(frameRate, 1.0);
    const double time = d->clock.stamp(frame, frameRate, d->now());
    if (!services.drainCapture)
        return;
    for (const ReplayCaptureRequest& request : d->captures) {
        CameraRecorder& recorder = *request.recorder;
        const int width = request.width, height = request.height;
        // The read-back's own buffer moves into the queue: no copy here.
        services.drainCapture(
            request.name, request.view, width, height,
            [&](std::vector<std::uint8_t>& pixels, int age) {
                // A picture read back late is stamped with the time of its own frame: at 50 frames
                // a second an age of 2 takes off 40 ms. The lambda refers to locals of this loop,
                // so it has to run before drainCapture returns.
                recorder.pushDroppingOldest(RecordedFrame{
                    .pixels = std::move(pixels), .width = width, .height = height, .time = time - age * periodMs});
            },
            frame);
    }
}

}  // namespace kvn
