#pragma once

namespace kvn {

// The program's whole life: start-up in its fixed order, the event loop, and
// shutdown in its fixed order. Returns the process exit code: 0 when a
// running instance took the arguments, 1 when the engine cannot start, else
// the event loop's result. Called by main only; GUI thread.
int runKavren(int argc, char** argv);

}  // namespace kvn
