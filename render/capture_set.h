#pragma once
// The compositor's named captures: a view scaled and converted to a pixel
// format, drawn in the frames after each request, read back from the GPU a
// frame or two later and kept in a small ring (capture_buffer.h) for the
// consumers that poll, drain or take them.
//
// Consumers call from any thread; recording runs on the thread that owns
// the GPU device. Lock order: the set's mutex, then a buffer's mutex; the
// sinks of drain and take run with neither held.
#include "render/capture_buffer.h"
#include "render/capture_format.h"
#include "render/view_kind.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class CaptureDrawing;
class FrameContext;

class CaptureSet {
public:
    using PixelSink = std::function<void(std::vector<std::uint8_t>& pixels, int age)>;
    using SurfaceSink = std::function<void(std::shared_ptr<void> surface, int age)>;

    // Requests are stamped with the compositor's frame counter.
    explicit CaptureSet(const std::atomic<std::int64_t>& frameCounter);

    // Any thread. Sizes are made even and at least 2; a change of any
    // parameter restarts the capture with an empty ring.
    bool poll(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
              std::vector<std::uint8_t>& pixels, int* age);
    int drain(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
              const PixelSink& sink, std::int64_t frame);
    // GPU frames, for a device with capture surfaces and formats Bgra..BgraStraight (-1 otherwise).
    int take(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
             const SurfaceSink& sink, std::int64_t frame);
    // The capture's ring, for a consumer that waits on its condition.
    std::shared_ptr<CaptureBuf> buffer(const std::string& name);
    // Removes the capture and hands its entry (with its targets) back.
    std::optional<Capture> drop(const std::string& name);

    // Read-backs stored so far (any thread): moves on with each one.
    std::uint64_t arrivals() const { return arrivals_->load(std::memory_order_acquire); }

    // Device thread: records every capture asked for in the last 3 frames and
    // forgets the ones nobody asked for in 121 frames.
    void recordDue(CaptureDrawing& drawing);
    // Device thread: records one capture now (a grab without a render thread).
    void recordNow(const std::string& name, CaptureDrawing& drawing);

private:
    // Mutex held.
    Capture& update(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                    bool gpuMode);
    bool pollLocked(Capture& capture, std::int64_t reference, std::vector<std::uint8_t>& pixels, int* age);
    // `keep`: hold the read-back for frames that draw nothing new. The
    // sharers (same view, size and format) get the read-back too.
    void record(Capture& capture, CaptureDrawing& drawing, bool keep, const std::vector<Capture*>& sharers);
    bool repeat(Capture& capture, const FrameContext& frame);
    // Taken from the view's one picture as it stands; false when the view is to be drawn.
    bool recordAsIs(Capture& capture, CaptureDrawing& drawing, bool keep, const std::vector<Capture*>& sharers);
    // The capture and its sharers recorded in this frame: their rings.
    std::vector<std::shared_ptr<CaptureBuf>> noteRecorded(Capture& capture, CaptureDrawing& drawing, bool keep,
                                                          const std::vector<Capture*>& sharers);

    const std::atomic<std::int64_t>& frameCounter_;
    std::mutex mutex_;
    std::map<std::string, Capture> captures_;
    std::vector<Capture*> due_;  // recordDue's, kept for its capacity
    // Shared with the read-backs in flight, which may finish after the set is gone.
    const std::shared_ptr<std::atomic<std::uint64_t>> arrivals_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace kvn
