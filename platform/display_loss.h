#pragma once
// Losing the X display: Xlib and Qt's xcb layer end the process with
// exit(1) on whichever thread noticed, and the static objects are then
// destroyed under the threads that still run (a crash, and nothing saved).
// The guard turns that end, and any other exit() outside the program's own
// shutdown, into one call of `onAbruptEnd` on the GUI thread followed by
// _exit(1). A thread other than the GUI thread that notices waits for it
// (at most 10 s, then ends the process itself).
#include <functional>

class QObject;

namespace kvn {

// Once, on the GUI thread, after the QApplication exists. `onAbruptEnd`
// gets the reason ("The X display connection was lost", ...) and must
// only write files: the display is gone.
void installDisplayLossGuard(QObject* guiContext, std::function<void(const char* reason)> onAbruptEnd);
// From here on an exit() is the program's own, orderly end.
void markOrderlyEnd();

}  // namespace kvn
