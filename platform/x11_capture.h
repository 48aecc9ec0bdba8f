#pragma once
// Reads the pictures of one window, or of an area of the root window, on a
// thread of its own at a steady pace, through MIT-SHM when the server offers
// it. A window covered by others is read from its composite pixmap (its own
// contents) when the Composite extension is there. Pictures are 32-bit BGRX
// rows; the fourth byte carries nothing.
#include "platform/x11_windows.h"

#include <functional>
#include <memory>
#include <string>

namespace kvn::x11 {

struct CaptureArea {
    WindowId window = 0;  // 0: the root window's area below
    int x = 0, y = 0, width = 0, height = 0;
};

// Capture thread: one picture, valid only during the call.
using PictureFn = std::function<void(const std::uint8_t* bgrx, int width, int height, int stride)>;
// Capture thread, at most once: the window is gone ("The window is gone") or
// the display broke. No picture follows.
using FailureFn = std::function<void(const std::string& reason)>;

class WindowReader {
public:
    // Starts reading at `fps` pictures a second; null with a reason when the
    // display cannot be opened or the window cannot be read at all.
    static std::unique_ptr<WindowReader> start(const CaptureArea& area, double fps, PictureFn onPicture,
                                               FailureFn onFailure, std::string* error);
    // Stops and joins: no callback runs once it returns.
    ~WindowReader();

    struct Impl;

private:
    explicit WindowReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

inline constexpr const char* kWindowGone = "The window is gone";

}  // namespace kvn::x11
