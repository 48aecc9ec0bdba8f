// The web route "rundown": the presenter page, the state snapshot and the
// actions the page (or any client) posts, each run as its named function;
// the helpers both routes share, and their registration.
#include "model/function_call.h"
#include "model/json.h"
#include "model/text.h"
#include "production/showctl/rundown.h"
#include "production/showctl/showctl.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace kvn::showctl {

namespace {

constexpr const char* kJsonUtf8 = "application/json; charset=utf-8";

struct Action {
    std::string_view path;
    const char* function;
};

constexpr Action kActions[] = {
    {"next", "RundownNext"},   {"go", "RundownNext"},          {"previous", "RundownPrevious"},
    {"prev", "RundownPrevious"}, {"start", "RundownStart"},    {"stop", "RundownStop"},
    {"startstop", "RundownStartStop"}, {"reset", "RundownReset"}, {"select", "RundownSelect"},
    {"addtime", "RundownAddTime"},
};

// The page, compiled in from resources/web/rundown.html.
const std::string& rundownPage()
{
    static const std::string page = [] {
        QFile file(QStringLiteral(":/web/rundown.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }();
    return page;
}

}  // namespace

std::string routeSubPath(std::string_view path, std::string_view prefix)
{
    const std::string text = lower(path);
    const std::size_t at = text.find(lower(prefix));
    if (at == std::string::npos)
        return {};
    std::string rest = text.substr(at + prefix.size());
    const std::size_t begin = rest.find_first_not_of('/');
    if (begin == std::string::npos)
        return {};
    rest.erase(0, begin);
    rest.erase(rest.find_last_not_of('/') + 1);
    return rest;
}

std::string queryValue(const HttpRequest& request)
{
    for (const auto& [name, value] : request.query)
        if (lower(name) == "value")
            return value;
    return {};
}

HttpReply jsonReplyUtf8(const Json& value, int status)
{
    return {.status = status,
            .contentType = kJsonUtf8,
            .body = dumpJson(value)};
}

HttpReply rundownRoute(Rundown& rundown, const HttpRequest& request)
{
    const std::string sub = routeSubPath(request.path, "/rundown");
    if (sub.empty() || sub == "index.html")
        return {.status = 200, .contentType = "text/html; charset=utf-8", .body = rundownPage()};
    if (sub == "state")
        return jsonReplyUtf8(rundown.stateJson());
    for (const Action& action : kActions) {
        if (sub != action.path)
            continue;
        // An action changes the show: never on a GET, which a link or an
        // image on any page can make the operator's browser send.
        if (request.method != "POST")
            return jsonReplyUtf8(Json{{"error", "Use POST for actions"}}, 405);
        std::string error;
        if (!rundown.runFunction(makeFunctionCall(action.function, {}, queryValue(request)), &error))
            return jsonReplyUtf8(Json{{"error", error}}, 400);
        return jsonReplyUtf8(rundown.stateJson());
    }
    return {.status = 404, .contentType = "text/plain", .body = "Not found"};
}

void registerShowctlRoutes(HttpRouteRegistry& routes, Rundown& rundown, Store& store, Scheduler& scheduler)
{
    routes.add({"rundown", [&rundown](const HttpRequest& request) { return rundownRoute(rundown, request); }});
    routes.add({"clock", [&store, &scheduler](const HttpRequest& request) {
                    return clockRoute(store, &scheduler, request);
                }});
}

}  // namespace kvn::showctl
