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
// The route's prepare step, on the web server's request thread: a macros
// import is parsed and checked there, so its document reaches the GUI thread
// built, and a body that is refused never does.
std::optional<HttpReply> prepareAutomationRequest(HttpRequest& request);

}  // namespace kvn::automation
