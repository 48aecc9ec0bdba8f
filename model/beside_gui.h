#pragma once
// Reading and parsing outside input beside the GUI thread: the work runs on
// the readers' own small pool (the global pool may be busy with pictures and
// decks), at a lower priority than every other thread of the program, and
// the step it returns runs back on the GUI thread, through the application
// object's event queue, whichever reader finished.
#include <functional>

namespace kvn {

// What a reader hands back: the step that runs on the GUI thread after it.
using GuiStep = std::function<void()>;

// Runs `work` on a reader, then the step it returns (when not empty) on the
// GUI thread. `work` must not throw. Any thread.
void besideGui(std::function<GuiStep()> work);

// Runs `work` on a reader; nothing follows on the GUI thread. Any thread.
void onReader(std::function<void()> work);

// Waits until no reader has work left (quit, tests); the steps they
// returned may still be queued for the GUI thread.
void waitForReaders();

// The program's quit: readers are told to stop (the parsers of large
// documents give up at their next count, "Kavren is quitting") and are
// waited for up to `ms`; what they return is dropped. GUI thread.
void stopReaders(int ms);
// Whether stopReaders was called. Any thread.
bool readersStopping();

// For tests: while held, readers start no new work (what runs goes on), so
// that a caller's wait for a read can be seen to run out; waitForReaders
// lets them go. Any thread.
void holdReaders(bool held);

}  // namespace kvn
