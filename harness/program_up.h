#pragma once
// When a harness run may begin: the main window is on the screen, the
// compositor has rendered frames and the engine has ticked after that, and
// the event loop has turned once more for the work queued at start-up (a
// preset the crash recovery opens among it).
#include <functional>

class QWidget;

namespace kvn {

class Engine;

// Calls `up` once on the GUI thread when the program is up, or after a
// long wait without it (logged), so that a run never hangs on it.
void whenProgramUp(Engine& engine, QWidget* mainWindow, std::function<void()> up);

}  // namespace kvn
