#pragma once
// What the control API (web server, TCP API) reaches of a running engine:
// its function executor, its store, tally and activators with their
// signals, the compositor's pictures and the input references it resolves.
// The control API sits above the engine: the engine knows nothing of it.
#include "remote/api_backend.h"

namespace kvn {

class Engine;

// The backend serving `engine`; the net module installs the process
// engine's before it starts the servers.
net::ApiBackend controlApiBackend(Engine& engine);

}  // namespace kvn
