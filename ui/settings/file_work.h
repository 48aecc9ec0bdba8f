#pragma once
// The settings pages' file steps beside the GUI thread: a file is read or
// written on a worker of the global thread pool, and what follows (storing,
// questions, toasts) runs back on the GUI thread. GUI thread.
#include <functional>

class QWidget;

namespace kvn {

// What a worker hands back: the step that runs on the GUI thread after it.
using GuiStep = std::function<void()>;

// Runs `work` (which must not throw) on a worker, then the step it returns
// on the GUI thread, unless `owner` has been destroyed or its window closed
// by then: the step is dropped. `trigger` (may be null) stays disabled until
// the step has run or been dropped, so a second click waits for the first.
void readBeside(QWidget* owner, QWidget* trigger, std::function<GuiStep()> work);

// Runs `work` (which must not throw) on a worker, then the step it returns on
// the GUI thread in any case: a write's outcome is told even when the window
// that asked for it has closed meanwhile.
void writeBeside(std::function<GuiStep()> work);

}  // namespace kvn
