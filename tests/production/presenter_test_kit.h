#pragma once
// What the presenter's test fixtures share: adding an input to a store of
// the test's own, route requests and replies, and a route's function runner
// over a module handler.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/presenter_route.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace kvn::presenter {

inline void addTestInput(Store& store, const std::string& key, const std::string& type, const std::string& title,
                         const Json& params)
{
    InputState input;
    input.key = key;
    input.type = type;
    input.title = title;
    if (!params.is_null())
        input.source.params = JsonValue(params);
    store.state.inputs.push_back(input);
    store.renumberInputs();
}

inline HttpRequest testRequest(const std::string& method, const std::string& path,
                               std::map<std::string, std::string> query = {})
{
    return HttpRequest{.method = method, .path = path, .query = std::move(query), .body = {}};
}

inline Json replyBody(const HttpReply& reply) { return Json::parse(reply.body); }

// Runs calls through `handler` as the engine would: a name it does not
// take fails with "Function not found: <name>", a refusal with its text.
inline RouteExecute handlerExecute(std::function<bool(const std::string& name, const FunctionCall& call)> handler)
{
    return [handler](const FunctionCall& call, std::string* error) {
        try {
            if (!handler(call.function(), call))
                throw ApiError("Function not found: " + call.function());
            return true;
        } catch (const std::exception& e) {
            *error = e.what();
            return false;
        }
    };
}

}  // namespace kvn::presenter
