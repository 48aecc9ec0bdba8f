#pragma once
// The web server's request and reply records, and module web endpoints: a
// module files a handler under the first path segment it serves ("clock"
// serves /clock and /clock/...); the web server looks the segment up in
// lower case and runs the handler on the GUI thread. A read (GET or HEAD
// without a body) is answered from the reply the handler last made, which
// it makes again there while it is read (remote/route_replies.h), so a
// handler's read does nothing but make its reply.
#include "model/caller.h"
#include "model/json.h"
#include "model/registry.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

struct HttpRequest {
    std::string method;  // "GET", "POST", …
    std::string path;    // as sent, trailing slashes removed, at least "/"
    std::map<std::string, std::string> query;
    std::string body;
    // What the route's `prepare` step made of the body (of the route's own
    // type), so that the GUI thread only takes it; empty when it had none.
    std::any prepared;
    // Who sent it: the web server's client (CallOrigin::WebPage, its address,
    // whether it is this user's own program); the harness's own requests
    // are Kavren's window. The handler runs asked by it (Store::Asking).
    Caller caller = {};
};

// One answer of the web server: a module route's, the function API's (which
// the TCP API renders too), a served file's.
struct HttpReply {
    int status = 200;  // HTTP: 200, 400, 404, 500, 503, …
    std::string contentType = "application/json";
    std::string body;

    bool operator==(const HttpReply&) const = default;
};

inline constexpr std::string_view kTextPlain = "text/plain; charset=utf-8";

// `body` as UTF-8 plain text (kTextPlain).
HttpReply textReply(int status, std::string body);
// `value` serialised compactly (UTF-8 kept, not escaped) as a JSON reply.
// Throws the JSON library's type error for text that is not valid UTF-8.
HttpReply jsonReply(const Json& value, int status = 200);

using HttpRouteHandler = std::function<HttpReply(const HttpRequest&)>;
// Runs on the server's request thread before the hand-off: may fill the
// request's `prepared`, or answer at once (a body that does not parse).
using HttpRoutePrepare = std::function<std::optional<HttpReply>(HttpRequest&)>;

struct HttpRoute {
    std::string name;  // one lower-case path segment
    HttpRouteHandler handle;
    HttpRoutePrepare prepare = {};  // may be empty
};

// A later handler of a name replaces the earlier one. Any thread: module
// inits add while the server's request threads look up.
class HttpRouteRegistry : public LockedRegistry<HttpRoute> {};

// The process-wide routes, created on first use.
HttpRouteRegistry& httpRouteRegistry();
// Files `handler` under `name` in the process-wide routes (for code outside
// a module init). Always true.
bool registerHttpRoute(const std::string& name, HttpRouteHandler handler);
// Whether a route of that name exists (the server's request threads ask).
bool hasHttpRoute(const std::string& name);
// A copy of the named handler, or none; called outside the registry's lock.
std::optional<HttpRouteHandler> findHttpRoute(const std::string& name);
// A copy of the named route's prepare step; empty when it has none.
HttpRoutePrepare findHttpRoutePrepare(const std::string& name);

}  // namespace kvn
