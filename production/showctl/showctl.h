#pragma once
// The show-control module: the rundown service with its "Rundown…"
// functions, the Scheduler with its four functions, the studio clock's
// "StudioClockFullscreen", and the web routes "rundown" and "clock" with
// their pages. GUI thread.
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

// "StudioClockFullscreen": a display number, "off" in any case, or empty
// to toggle.
std::vector<FunctionRegistration> studioClockFunctions();

// Files the routes "rundown" and "clock" in `routes` (the module's context).
void registerShowctlRoutes(HttpRouteRegistry& routes, Rundown& rundown, Store& store, Scheduler& scheduler);
// /rundown: the page, "state", or an action ("go", "addtime", …) run as its
// function with the query's Value.
HttpReply rundownRoute(Rundown& rundown, const HttpRequest& request);
// /clock: the page, or "state": the clock state document.
HttpReply clockRoute(const Store& store, const Scheduler* scheduler, const HttpRequest& request);
// "now", "tz", the outputs' recording and streaming, the scheduler's next
// event (null when none) and the stored clock options under "style".
Json clockStateJson(const Store& store, const Scheduler* scheduler);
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
