#pragma once
// The Call Manager window: one at a time, modeless, refreshed while open.
class QWidget;

namespace kvn {
class Engine;
}

namespace kvn::call {

// Opens the window, or brings the open one to the front. GUI thread.
void openWindow(Engine& engine);
// The open window; null while it is closed.
QWidget* managerWindow();

}  // namespace kvn::call
