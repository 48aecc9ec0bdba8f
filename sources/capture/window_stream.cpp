// One running window capture: finding the window, the capture thread's
// pictures, the watchdog and the one error a start reports.
#include "sources/capture/window_capture.h"
#include "sources/capture/window_system.h"

#include "platform/x11_capture.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <cstring>

namespace kvn::wincap {

namespace {

const char* const kNotCapturable = "Window cannot be captured right now (hidden, on another desktop or behind a dialog)";
const char* const kClosed = "The window was closed";

}  // namespace

FramePtr frameFromBgrx(const std::uint8_t* bgrx, int width, int height, int stride)
{
    auto frame = VideoFrame::allocate(Bgra, width, height);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(bgrx + std::size_t(y) * std::size_t(stride));
        auto* out = reinterpret_cast<std::uint32_t*>(frame->planes[0] + std::size_t(y) * std::size_t(frame->strides[0]));
        for (int x = 0; x < width; ++x)
            out[x] = in[x] | 0xFF000000u;
    }
    return frame;
}

struct Stream::Impl {
    // What the capture's callbacks see: a stop swaps in a fresh one, so late
    // pictures and errors of an old start find it inactive and do nothing.
    struct Shared {
        std::mutex mutex;
        bool active = false;
        std::function<void(FramePtr)> onFrame;
        std::function<void(const std::string&)> onError;

        // Any thread: the first failure of a start is reported, later ones are not.
        void fail(const std::string& text)
        {
            std::function<void(const std::string&)> report;
            {
                std::lock_guard lock(mutex);
                if (!active)
                    return;
                active = false;
                report = onError;
            }
            if (report)
                report(text);
        }
    };

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<x11::WindowReader> reader;
    std::unique_ptr<QTimer> watchdog;
    std::unique_ptr<QObject> context;  // queued calls to the GUI thread die with it
    x11::WindowId window = 0;
};

Stream::Stream() : impl(std::make_unique<Impl>()) {}

Stream::~Stream()
{
    stop();
    impl.reset();
    onFrame = nullptr;
    onError = nullptr;
}

namespace {

// Under the cache mutex: the cached window of `id` when it still is the same
// program's window; `notCapturable` when it is but cannot be captured now.
std::uint64_t fromCache(const std::string& id, bool* found, bool* notCapturable)
{
    *found = false;
    const auto entry = windowCache().find(id);
    WindowSystem* system = windowSystem();
    if (entry == windowCache().end() || !system)
        return 0;
    const std::optional<x11::WindowFacts> w = system->describe(entry->second.handle);
    if (!w || !w->topLevel || w->pid != entry->second.pid)
        return 0;
    *found = true;
    if (isCapturableNow(*w))
        return w->id;
    *notCapturable = true;
    return 0;
}

}  // namespace

bool Stream::start(const std::string& id, double frameRate, int /*option*/, std::string* error, bool allowFallback)
{
    stop();
    const auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!isWindowId(id))
        return fail("Not a window capture source");
    const WindowRef ref = parseWindowId(id);
    bool notCapturable = false;
    std::uint64_t handle = 0;
    {
        std::lock_guard lock(windowCacheMutex());
        bool cached = false;
        handle = fromCache(id, &cached, &notCapturable);
        if (!cached)
            handle = resolveWindow(ref, allowFallback, &notCapturable);
        if (handle) {
            WindowSystem* system = windowSystem();
            const std::optional<x11::WindowFacts> w = system ? system->describe(x11::WindowId(handle)) : std::nullopt;
            windowCache()[id] = {std::uint32_t(handle), w ? w->pid : 0};
        }
    }
    if (!handle) {
        if (notCapturable)
            return fail(kNotCapturable);
        return fail("Window not found: " + (ref.title.empty() ? ref.exe : ref.title));
    }

    const std::shared_ptr<Impl::Shared> shared = impl->shared;
    {
        std::lock_guard lock(shared->mutex);
        shared->active = true;
        shared->onFrame = onFrame;
        shared->onError = onError;
    }
    impl->window = x11::WindowId(handle);
    impl->context = std::make_unique<QObject>();
    QObject* context = impl->context.get();
    const x11::WindowId window = impl->window;

    // Capture thread: convert outside the lock, hand on under it.
    auto picture = [shared](const std::uint8_t* bgrx, int w, int h, int stride) {
        FramePtr frame = frameFromBgrx(bgrx, w, h, stride);
        std::lock_guard lock(shared->mutex);
        if (shared->active && shared->onFrame)
            shared->onFrame(std::move(frame));
    };
    // Capture thread: the failure is judged and reported on the GUI thread.
    auto failure = [shared, context, window](const std::string& reason) {
        QMetaObject::invokeMethod(context, [shared, window, reason] {
            WindowSystem* system = windowSystem();
            const bool stillThere = system && system->exists(window);
            shared->fail(stillThere ? "Cannot capture the window: " + reason : std::string(kClosed));
        }, Qt::QueuedConnection);
    };
    std::string reason;
    impl->reader = x11::WindowReader::start({.window = window}, frameRate, picture, failure, &reason);
    if (!impl->reader) {
        stop();
        return fail("Cannot capture the window");
    }
    impl->watchdog = std::make_unique<QTimer>();
    impl->watchdog->setInterval(2000);
    QObject::connect(impl->watchdog.get(), &QTimer::timeout, context, [shared, window] {
        WindowSystem* system = windowSystem();
        if (!system || !system->exists(window))
            shared->fail(kClosed);
    });
    impl->watchdog->start();
    return true;
}

void Stream::stop()
{
    {
        std::lock_guard lock(impl->shared->mutex);
        impl->shared->active = false;
        impl->shared->onFrame = nullptr;
        impl->shared->onError = nullptr;
    }
    impl->watchdog.reset();
    impl->reader.reset();  // joins the capture thread
    impl->context.reset();
    impl->window = 0;
    impl->shared = std::make_shared<Impl::Shared>();
}

}  // namespace kvn::wincap
