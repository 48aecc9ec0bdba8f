#pragma once
// The windows window capture looks at: the X display's, or a test's own
// (the list and resolution rules are checked against a fixed set of windows).
// GUI thread.
#include "platform/x11_windows.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kvn::wincap {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Top of the stacking order first.
    virtual std::vector<x11::WindowId> topLevelWindows() = 0;
    virtual std::optional<x11::WindowFacts> describe(x11::WindowId id) = 0;
    virtual bool exists(x11::WindowId id) = 0;
    // The process whose windows are never listed nor found.
    virtual std::uint32_t ownPid() = 0;
};

// The installed one, else the X display's; null without a display.
WindowSystem* windowSystem();
// Tests install theirs (null restores the display's).
void setWindowSystem(WindowSystem* system);

}  // namespace kvn::wincap
