#pragma once
// Where modules tell the main window how to find one of their tool windows
// while it is open: a window name (exact) to a function that returns that
// window or null. The window toggles close a visible one instead of opening
// it again. GUI thread.
#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace kvn {

using WindowGetter = std::function<QWidget*()>;

// The process-wide map, created on first use.
std::map<QString, WindowGetter>& windowGetters();
// Inserts or replaces the getter of `name`. Returns true.
bool registerWidgetFactory(const QString& name, WindowGetter getter);

}  // namespace kvn
