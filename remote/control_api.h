#pragma once
// What the control API (web server, TCP API) reaches of a running engine:
// its function executor, its store, tally and activators with their
// signals, the compositor's pictures and the input references it resolves.
#include "remote/api_backend.h"

namespace kvn {

class Engine;

// The backend serving `engine`; the process engine installs it at start.
net::ApiBackend controlApiBackend(Engine& engine);

}  // namespace kvn
