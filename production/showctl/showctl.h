#pragma once
// The show-control module: the rundown service with its "Rundown…"
// functions and the web route "rundown" with its page, and the Scheduler
// with its four functions. GUI thread.
#include "app/http_routes.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvn {
class Store;
struct FunctionRegistration;
}  // namespace kvn

namespace kvn::showctl {

class Rundown;
class Scheduler;

// The ten "Rundown…" functions, run on `rundown`.
std::vector<FunctionRegistration> rundownFunctions(Rundown& rundown);

// "SchedulerOn", "SchedulerOff", "SchedulerOnOff" and "SchedulerRunEvent".
std::vector<FunctionRegistration> schedulerFunctions(Scheduler& scheduler);

// Files the route "rundown" in `routes` (the module's context).
void registerShowctlRoutes(HttpRouteRegistry& routes, Rundown& rundown);
// /rundown: the page, "state", or an action ("go", "addtime", …) run as its
// function with the query's Value.
HttpReply rundownRoute(Rundown& rundown, const HttpRequest& request);
// The lower-cased path after `prefix`, without leading and trailing "/".
std::string routeSubPath(std::string_view path, std::string_view prefix);
// The query parameter named "value" in any case; empty when none.
std::string queryValue(const HttpRequest& request);
// `value` compact as "application/json; charset=utf-8", UTF-8 kept and
// bytes that are not UTF-8 replaced by U+FFFD.
HttpReply jsonReplyUtf8(const Json& value, int status = 200);

// "%1 %2" with the number and title of the input a reference names,
// "⚠ %1" with the reference when it names none; empty for empty.
std::string inputLabel(const Store& store, const std::string& reference);

}  // namespace kvn::showctl
