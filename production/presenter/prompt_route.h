#pragma once
// The teleprompter state document and the web route "prompter": the phone
// remote, the browser prompter view, /state and /action. GUI thread (the web
// server queues module routes there).
#include "app/http_routes.h"
#include "model/json.h"

#include <functional>
#include <string>

namespace kvn {
struct FunctionCall;
class Store;
}  // namespace kvn

namespace kvn::presenter {

class Prompters;

// The scroll state, sections and layout revision of one Teleprompter input;
// `full` adds the script by paragraphs and the drawing style. An empty
// object for a key that names no input.
Json prompterState(Prompters& prompters, const std::string& key, bool full);

// The Teleprompter input a request's "input" names, else the first one.
// Strict (actions): a name that finds nothing fails with "Input not found".
// Empty with `error` set when there is none.
std::string resolvePrompterInput(const Store& store, const HttpRequest& request, std::string& error, bool strict);

struct PrompterRouteEnv {
    Prompters& prompters;
    // Runs a function as the engine does (Engine::tryExecute).
    std::function<bool(const FunctionCall& call, std::string* error)> execute;
    std::string remotePage;  // the pages' HTML
    std::string viewPage;
};

HttpReply prompterRoute(const PrompterRouteEnv& env, const HttpRequest& request);

}  // namespace kvn::presenter
