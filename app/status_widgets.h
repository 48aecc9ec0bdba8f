#pragma once
// Small tiles modules put into the main window's status line: factories
// that take the status line as parent and return a widget, or null for
// none. The status line reads the registry once, when it is built, so only
// tiles added before the main window exists take part. GUI thread.
#include "model/registry.h"

#include <functional>
#include <string>

class QWidget;

namespace kvn {

using StatusWidgetFactory = std::function<QWidget*(QWidget* statusLine)>;

struct StatusWidgetEntry {
    std::string name;  // the module's tile ("updater")
    StatusWidgetFactory make;
};

// In registration order, which is the tiles' order in the line; a later
// tile of a name replaces the earlier one.
class StatusWidgetRegistry : public Registry<StatusWidgetEntry> {};

// The process-wide tiles, created on first use; the program's context holds them.
StatusWidgetRegistry& statusWidgetRegistry();

}  // namespace kvn
