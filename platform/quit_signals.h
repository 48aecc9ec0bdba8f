#pragma once
#include <functional>

class QObject;

namespace kvn {

// Turns SIGINT, SIGTERM and SIGHUP into one call of `onQuit` on the thread of
// `context`, through its event loop, so Ctrl+C shuts the program down in
// order. After the first signal the default action is back: a second Ctrl+C
// ends a shutdown that hangs. Call once, on the GUI thread.
void installQuitSignals(QObject* context, std::function<void()> onQuit);

// A write to a pipe or socket whose reader is gone fails with EPIPE, where
// it is written, instead of ending the process. Call first, before any
// thread starts.
void ignoreBrokenPipes();

}  // namespace kvn
