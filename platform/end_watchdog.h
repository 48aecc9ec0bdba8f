#pragma once
// The end of a process whose work is saved: a library's clean-up that never
// returns (a web-engine thread the engine's teardown waits for) must not keep
// it running, and no one is at the window to notice.
#include <chrono>

namespace kvn {

// Ends the process with `code` (_exit, after one line on standard error)
// unless it has ended by itself `limit` after the call. Call once, when
// everything the end must write is written; any thread.
void endProcessWithin(std::chrono::milliseconds limit, int code);

}  // namespace kvn
