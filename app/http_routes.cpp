/*
 * Forwards the free route functions to one shared registry and builds text and JSON replies with
 * their content types.
 */
#include "app/http_routes.h"

#include <nlohmann/json.hpp>

namespace kvn {

HttpRouteRegistry& httpRouteRegistry()
{
    static HttpRouteRegistry routes;
    return routes;
}

bool registerHttpRoute(const std::string& name, HttpRouteHandler handler)
{
    // Leaves the prepare step empty, so filing a name again this way also drops the step of the
    // route it replaces.
    return httpRouteRegistry().add({name, std::move(handler)});
}

bool hasHttpRoute(const std::string& name)
{
    return httpRouteRegistry().contains(name);
}

std::optional<HttpRouteHandler> findHttpRoute(const std::string& name)
{
    std::optional<HttpRoute> route = httpRouteRegistry().find(name);
    if (!route)
        return std::nullopt;
    return std::move(route->handle);
}

HttpRoutePrepare findHttpRoutePrepare(const std::string& name)
{
    std::optional<HttpRoute> route = httpRouteRegistry().find(name);
    // An unknown name and a route without the step both give an empty function, so a caller has to
    // test the result before calling it.
    return route ? std::move(route->prepare) : HttpRoutePrepare();
}

HttpReply textReply(int status, std::string body)
{
    return HttpReply{.status = status, .contentType = std::string(kTextPlain), .body = std::move(body)};
}

HttpReply jsonReply(const Json& value, int status)
{
    return HttpReply{.status = status, .contentType = "application/json", .body = dumpJson(value)};
}

}  // namespace kvn
