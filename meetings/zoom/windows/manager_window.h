#pragma once
// The Zoom Manager: the shared meeting's status and controls, its
// participants with the Zoom inputs showing each, and its chat. It polls
// the meeting service every 300 ms and redraws only when the service or
// the store has moved. One at a time; GUI thread.

namespace kvn {
class Engine;
}

namespace kvn::zoom {

// The engine "Add as New Input" adds to (the module's init sets it).
void setManagerEngine(Engine* engine);
// Raises the open Zoom Manager, else builds and shows one.
void openManager();

}  // namespace kvn::zoom
