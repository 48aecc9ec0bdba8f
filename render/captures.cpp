// The compositor's captures and frame hooks as consumers see them: the
// capture set does the bookkeeping and recording; grabbing waits for the
// render thread, or records at once without one.
#include "render/capture_drawing.h"
#include "render/compositor_impl.h"
#include "render/gpu.h"

#include <chrono>

namespace kvn {

namespace {

// The longest grabCapture blocks on a render thread; once it has passed, the second poll settles
// the result with whatever the ring holds.
constexpr auto kGrabWait = std::chrono::milliseconds(40);

// Packs the first character into the highest byte, so 'B','G','R','A' gives 0x42475241. The cast
// to uint8_t comes first because a negative char would otherwise spread its sign bits over the
// other bytes.
constexpr std::uint32_t fourcc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) << 24 | std::uint32_t(std::uint8_t(b)) << 16
           | std::uint32_t(std::uint8_t(c)) << 8 | std::uint8_t(d);
}

}  // namespace

// The three BGRA variants share one code, so the code alone does not tell them apart; a format
// without a case gives 0.
std::uint32_t Compositor::captureFourcc(CaptureFormat format)
{
    switch (format) {
    case CaptureFormat::Bgra:
    case CaptureFormat::Bgrx:
    case CaptureFormat::BgraStraight:
        return fourcc('B', 'G', 'R', 'A');
    case CaptureFormat::Nv12:
        return fourcc('4', '2', '0', 'v');
    case CaptureFormat::Uyvy:
        return fourcc('2', 'v', 'u', 'y');
    default:
        return 0;
    }
}

void Compositor::addFrameHook(FrameHook hook)
{
    std::lock_guard lock(impl_->hookMutex);
    impl_->hooks.push_back(std::move(hook));
}

void Compositor::addReadBackHook(FrameHook hook)
{
    std::lock_guard lock(impl_->hookMutex);
    impl_->readBackHooks.push_back(std::move(hook));
}

// Render thread, after every frame.
void Compositor::Impl::runFrameHooks()
{
    std::lock_guard lock(hookMutex);
    // Read before the hooks run: a read-back arriving while they run still differs from this count
    // and sets off runReadBackHooks. Read afterwards, it would go unnoticed until another one
    // arrived.
    arrivalsSeen = captures.arrivals();
    for (const FrameHook& hook : hooks)
        hook(renderer.frame().number(), renderer.frame().settings().frameRate);
    for (const FrameHook& hook : lateHooks)
        hook(renderer.frame().number(), renderer.frame().settings().frameRate);
}

void Compositor::Impl::runReadBackHooks()
{
    std::lock_guard lock(hookMutex);
    const std::uint64_t arrivals = captures.arrivals();
    if (arrivals == arrivalsSeen || readBackHooks.empty())
        return;
    // Several arrivals since the last look make one run of the hooks, not one run each.
    arrivalsSeen = arrivals;
    for (const FrameHook& hook : readBackHooks)
        hook(renderer.frame().number(), renderer.frame().settings().frameRate);
}

bool Compositor::pollCapture(const std::string& name, const ViewKind& view, int width, int height,
                             CaptureFormat format, std::vector<std::uint8_t>& pixels, int* age)
{
    return impl_->captures.poll(name, view, width, height, format, pixels, age);
}

int Compositor::drainCapture(const std::string& name, const ViewKind& view, int width, int height,
                             CaptureFormat format, const PixelSink& sink, std::int64_t frame)
{
    return impl_->captures.drain(name, view, width, height, format, sink, frame);
}

std::function<bool(int ms)> Compositor::captureWait(const std::string& name)
{
    // Counter and ring are fixed here, not when the returned function runs, so a wait started late
    // still accepts a frame drawn in between. Holding the shared pointer keeps the mutex and
    // condition alive after the capture is dropped.
    const std::int64_t after = impl_->frameCounter.load();
    std::shared_ptr<CaptureBuf> buf = impl_->captures.buffer(name);
    return [buf, after](int ms) {
        std::unique_lock lock(buf->mutex);
        // The condition is tested before sleeping, so a picture already there returns at once.
        // With the counter at 100 here, frame 100 does not end the wait but 101 does.
        return buf->cond.wait_for(lock, std::chrono::milliseconds(ms),
                                  [&] { return !buf->ready.empty() && buf->ready.back().frame > after; });
    };
}

bool Compositor::grabCapture(const std::string& name, const ViewKind& view, int width, int height,
                             CaptureFormat format, std::vector<std::uint8_t>& pixels)
{
    int age = -1;
    // This poll is also the request that gets the capture recorded, so it must come before the
    // wait or recordNow. Age 0 means the picture belongs to the current frame and nothing more is
    // needed.
    const bool first = pollCapture(name, view, width, height, format, pixels, &age);
    if (first && age == 0)
        return true;
    const std::int64_t target = impl_->frameCounter.load();
    if (renderThreadRunning()) {
        std::shared_ptr<CaptureBuf> buf = impl_->captures.buffer(name);
        // The lock ends with this block: the second poll takes the set's mutex first and then this
        // one, so still holding it there would break the lock order.
        std::unique_lock lock(buf->mutex);
        buf->cond.wait_for(lock, kGrabWait, [&] { return !buf->ready.empty() && buf->ready.back().frame >= target; });
    } else {
        impl_->captures.recordNow(name, impl_->renderer.captures());
        if (Gpu* gpu = Gpu::instance())
            gpu->submit(true);
    }
    // Fresh only when a poll found a picture, whatever the vector held before.
    const bool second = pollCapture(name, view, width, height, format, pixels, nullptr);
    // After a wait that ran out, an older picture found by the first poll still counts as success.
    return first || second;
}

int Compositor::takeCaptures(const std::string& name, const ViewKind& view, int width, int height,
                             CaptureFormat format, const SurfaceSink& sink, std::int64_t frame)
{
    return impl_->captures.take(name, view, width, height, format, sink, frame);
}

void Compositor::dropCapture(const std::string& name)
{
    std::optional<Capture> dropped = impl_->captures.drop(name);
    // An unknown name has no targets to retire.
    if (!dropped)
        return;
    // The targets may still be drawn in a frame in flight: the render thread releases them.
    const std::int64_t after = impl_->frameCounter.load() + 1;
    impl_->renderer.captures().retire(std::move(dropped->target0), after);
    impl_->renderer.captures().retire(std::move(dropped->target1), after);
}

}  // namespace kvn
