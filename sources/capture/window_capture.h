#pragma once
// Capture of other programs' windows: the windows an operator can pick, a
// text id for each that survives restarts of the window, of its program and
// of this program ("window:win:<handle>|<exe>|<title>"), finding the window
// again from such an id, and a stream of its pictures. On X11 (xcb) through
// platform/x11_windows.h and platform/x11_capture.h.
#include "sources/video_frame.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::x11 {
struct WindowFacts;
}

namespace kvn::wincap {

struct WindowInfo {
    std::uint64_t hwnd = 0;
    std::string exe;    // lower case, with its extension; empty when unknown
    std::string app;    // exe without a final ".exe" (only when longer than four characters)
    std::string title;  // at most 511 characters
    int width = 0;
    int height = 0;
};

struct WindowRef {
    std::uint64_t hwnd = 0;
    std::string exe;
    std::string title;
};

// GUI thread. Every listable window of another program, top of the stacking
// order first. A given error text is cleared: listing never fails.
std::vector<WindowInfo> listWindows(std::string* error = nullptr);
bool isListable(const x11::WindowFacts& window);
bool isCapturableNow(const x11::WindowFacts& window);
WindowInfo describeWindow(const x11::WindowFacts& window);

std::string windowId(const WindowInfo& window);
std::string displayName(const WindowInfo& window);
bool isWindowId(const std::string& id);
WindowRef parseWindowId(const std::string& id);

// The window `ref` names now, or 0. A stored handle that still names a
// window of that program is taken only when it can be captured now (else
// `notCapturable` is set and nothing is searched); otherwise the listed
// window with the title, or with `allowFallback` the largest window of the
// program.
std::uint64_t resolveWindow(const WindowRef& ref, bool allowFallback, bool* notCapturable);

// The window last resolved for each full id, never emptied.
struct CachedWindow {
    std::uint32_t handle = 0;
    std::uint32_t pid = 0;
};
std::map<std::string, CachedWindow>& windowCache();
std::mutex& windowCacheMutex();

// X11 pictures (32-bit rows, fourth byte unset) as opaque Bgra pictures.
FramePtr frameFromBgrx(const std::uint8_t* bgrx, int width, int height, int stride);

// Calls done(id, null image) for each id in order: no thumbnails here.
void thumbnails(const std::vector<std::int32_t>& ids, std::function<void(std::int32_t, const QImage&)> done);

// One running capture, owned by its input. Start, stop and the error
// callback run on the GUI thread; pictures arrive on the capture thread.
class Stream {
public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::function<void(FramePtr)> onFrame;                // capture thread; must not start or stop this stream
    std::function<void(const std::string&)> onError;      // GUI thread, at most once a start

    // Pictures come at `frameRate` (30 when not above 0); `option` is unused.
    bool start(const std::string& id, double frameRate, int option, std::string* error, bool allowFallback);
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace kvn::wincap
