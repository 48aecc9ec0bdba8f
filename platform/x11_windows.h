#pragma once
// The top-level windows of an X display, as window capture needs them: the
// windows in stacking order (top first) and the facts its list filter and
// its capturable-now test read. One xcb connection of its own (never Xlib,
// whose default error handler ends the process when a window vanishes
// mid-request: here a vanished window is an error reply). Thread-safe: calls
// are serialised on the connection.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn::x11 {

using WindowId = std::uint32_t;

// What the display says about one window at the moment of asking.
struct WindowFacts {
    WindowId id = 0;
    std::uint32_t pid = 0;         // _NET_WM_PID, 0 when not set
    std::string exe;               // the process's executable file name, lower case; empty when unknown
    std::string title;             // _NET_WM_NAME (UTF-8), else WM_NAME
    int width = 0, height = 0;     // 0 when the geometry cannot be read
    bool topLevel = false;         // managed by the window manager, or a child of the root without one
    bool mapped = false;           // viewable
    bool minimised = false;        // iconic or _NET_WM_STATE_HIDDEN
    bool toolWindow = false;       // utility, dock or toolbar type, or override-redirect
    bool otherDesktop = false;     // on a virtual desktop other than the current one
    bool disabled = false;         // owner of a modal transient window
};

class Display {
public:
    // The display of $DISPLAY (or `name`); null with a reason when it cannot
    // be opened.
    static std::unique_ptr<Display> open(std::string* error, const char* name = nullptr);
    // The process-wide connection to $DISPLAY, opened on first use and again
    // after it broke; null without a display.
    static Display* shared(std::string* error = nullptr);
    ~Display();

    // The top-level windows, top of the stacking order first: the window
    // manager's _NET_CLIENT_LIST_STACKING, else the mapped children of the
    // root.
    std::vector<WindowId> topLevelWindows();
    // The facts of `id`, or nothing when it is no window (any more).
    std::optional<WindowFacts> describe(WindowId id);
    bool exists(WindowId id);
    // The screen's root window and its size.
    WindowId root() const;
    int rootWidth() const;
    int rootHeight() const;
    // True when a window manager announces itself (_NET_SUPPORTING_WM_CHECK).
    bool hasWindowManager();
    // The connection broke (the X server went away).
    bool broken() const;

    struct Impl;

private:
    explicit Display(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The lower-case file name of the executable of process `pid`, from the link
// in /proc; empty when it cannot be read.
std::string processExeName(std::uint32_t pid);

}  // namespace kvn::x11
