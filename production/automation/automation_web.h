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
// import is parsed, checked and read into macros there, so the GUI thread
// only adds them, and a body that is refused never reaches it.
std::optional<HttpReply> prepareAutomationRequest(HttpRequest& request);

}  // namespace kvn::automation
