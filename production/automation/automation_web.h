#pragma once
// The route "automation": a status page and a small JSON interface over the
// automation features' status, functions and macros. GUI thread.
#include "app/http_routes.h"

namespace kvn::automation {

class AutoDirector;
class Ducker;
class Macros;
class Monitor;

// Answers one request of the route (the whole path, "/automation/status").
HttpReply automationRoute(Monitor& monitor, Macros& macros, const Ducker& ducker,
                          const AutoDirector& director, const HttpRequest& request);

}  // namespace kvn::automation
