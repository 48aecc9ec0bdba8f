#pragma once
// Where modules tell the main window how to find one of their tool windows
// while it is open: a window name (exact) to a function that returns that
// window or null. The window toggles close a visible one instead of opening
// it again. GUI thread.
#include "model/registry.h"

#include <functional>
#include <string>

class QWidget;

namespace kvn {

using WindowGetter = std::function<QWidget*()>;

struct WindowGetterEntry {
    std::string name;  // the window's dialog name ("renderGraph"), compared exactly
    WindowGetter get;
};

// A later getter of a name replaces the earlier one.
class WindowGetterRegistry : public Registry<WindowGetterEntry> {};

// The process-wide getters, created on first use; the program's context holds them.
WindowGetterRegistry& windowGetters();

}  // namespace kvn
