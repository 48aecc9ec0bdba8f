#pragma once
// Plug-ins call their host from threads of their own (a view's timer, a
// worker); what such a call changes is done on the GUI thread. Any thread.
#include <functional>

namespace kvn::vst {

// True on the application object's thread, and when there is none.
bool onGuiThread();

// Runs `job` now when called on the GUI thread, else queues it to the
// application object's event loop.
void runOnGuiThread(std::function<void()> job);

}  // namespace kvn::vst
