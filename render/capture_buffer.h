#pragma once
// The rings of one named capture: finished read-backs and GPU frames,
// shared between the capture entry, the render thread's pending read-backs
// and consumers waiting for a picture.
#include "render/capture_format.h"
#include "render/target.h"
#include "render/view_kind.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kvn {

struct CaptureBuf {
    static constexpr std::size_t kMaxReady = 4;
    static constexpr std::size_t kMaxGpuFrames = 4;
    static constexpr std::size_t kMaxPooled = 4;

    struct Ready {
        std::int64_t frame = 0;
        std::vector<std::uint8_t> pixels;
    };
    struct GpuFrame {
        std::int64_t frame = 0;
        std::shared_ptr<void> surface;
    };

    std::mutex mutex;  // guards everything below
    std::condition_variable cond;  // woken whenever a picture is stored
    std::deque<Ready> ready;       // oldest first
    // An NV12 picture being put together: its luma plane arrives first, the
    // chroma plane is copied in behind it.
    std::vector<std::uint8_t> luma;
    std::vector<std::vector<std::uint8_t>> pool;
    std::deque<GpuFrame> gpuFrames;  // oldest first

    // Frames whose picture is the same as an earlier one (nothing changed)
    // hand out a copy of it: `held` keeps the newest read-back while `keep` is
    // set or repeats of it wait (`waiting`); `recorded` is the frame of the
    // newest read-back asked of the GPU, `completed` that of the newest one
    // finished and `heldFrame` the frame `held` was read back in.
    bool keep = false;
    int waiting = 0;
    std::vector<std::uint8_t> held;
    std::int64_t recorded = -1;
    std::int64_t completed = -1;
    std::int64_t heldFrame = -1;

    // Mutex held: makes room (at most kMaxReady stay) and appends an entry
    // for `frame` whose pixels reuse a pooled buffer.
    std::vector<std::uint8_t>& push(std::int64_t frame);
    // Mutex held: a pooled buffer (or a new one) of `size` bytes.
    std::vector<std::uint8_t> takeBuffer(std::size_t size);
    // Mutex held: stores a finished read-back of `frame` and wakes the waiters.
    void store(std::int64_t frame, std::vector<std::uint8_t>&& pixels);
    // Mutex held: keeps a buffer for reuse (empty ones and a full pool are let go).
    void recycle(std::vector<std::uint8_t>&& buffer);
};

// One entry of the capture map.
struct Capture {
    CompositorTarget target0;
    CompositorTarget target1;  // NV12 chroma only
    int width = 0;
    int height = 0;
    CaptureFormat format = CaptureFormat::Rgba;
    ViewKind view;
    std::shared_ptr<CaptureBuf> buffer = std::make_shared<CaptureBuf>();
    std::int64_t lastPolled = -1;
    std::int64_t lastTaken = -1;
    bool gpuMode = false;
    bool changed = false;  // the next recording releases the targets first
    std::uint64_t content = 0;  // the renderer's content generation it was last drawn from; 0 never
    bool asIs = false;          // last recorded from its view's picture as it stands, not drawn
};

}  // namespace kvn
