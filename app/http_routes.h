#pragma once
// Module web endpoints: a module files a handler under the first path
// segment it serves ("clock" serves /clock and /clock/...); the web server
// looks the segment up in lower case and runs the handler on the GUI thread.
#include "model/json.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kvn {

struct HttpRequest {
    std::string method;  // "GET", "POST", …
    std::string path;    // as sent, trailing slashes removed, at least "/"
    std::map<std::string, std::string> query;
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

using HttpRouteHandler = std::function<HttpReply(const HttpRequest&)>;

// Files `handler` under `name` (one lower-case path segment), replacing an
// earlier handler of that name. Always true. Any thread; registrations and
// look-ups are serialised.
bool registerHttpRoute(const std::string& name, HttpRouteHandler handler);
// Whether a route of that name exists (the server's request threads ask).
bool hasHttpRoute(const std::string& name);
// A copy of the named handler, or none; called outside the registry's lock.
std::optional<HttpRouteHandler> findHttpRoute(const std::string& name);

// `value` serialised compactly (UTF-8 kept, not escaped) as a JSON reply.
// Throws the JSON library's type error for text that is not valid UTF-8.
HttpReply jsonReply(const Json& value, int status = 200);

}  // namespace kvn
