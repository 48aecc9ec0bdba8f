#pragma once
// Small tiles modules put into the main window's status line: factories
// that take the status line as parent and return a widget, or null for
// none. The status line reads the list once, when it is built, so only
// factories added before the main window exists take part. GUI thread.
#include <functional>
#include <vector>

class QWidget;

namespace kvn {

using StatusWidgetFactory = std::function<QWidget*(QWidget* statusLine)>;

// The process-wide list in registration order, created on first use.
std::vector<StatusWidgetFactory>& statusWidgetRegistry();

}  // namespace kvn
