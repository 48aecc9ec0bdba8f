// The process-wide registry of module web routes. Modules register while
// the web server may already take requests, so every access holds the lock;
// handlers run outside it.
#include "app/http_routes.h"

#include <mutex>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, HttpRouteHandler> routes;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}
}  // namespace

bool registerHttpRoute(const std::string& name, HttpRouteHandler handler)
{
    Registry& r = registry();
    HttpRouteHandler old;  // destroyed outside the lock
    {
        const std::lock_guard lock(r.mutex);
        HttpRouteHandler& slot = r.routes[name];
        old = std::move(slot);
        slot = std::move(handler);
    }
    return true;
}

bool hasHttpRoute(const std::string& name)
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.routes.count(name) != 0;
}

std::optional<HttpRouteHandler> findHttpRoute(const std::string& name)
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.routes.find(name);
    if (it == r.routes.end())
        return std::nullopt;
    return it->second;
}

HttpReply jsonReply(const Json& value, int status)
{
    return HttpReply{.status = status, .contentType = "application/json", .body = value.dump()};
}

}  // namespace kvn
