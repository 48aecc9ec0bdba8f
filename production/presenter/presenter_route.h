#pragma once
// What the routes "scoreboard" and "prompter" share: the input a request is
// about, the list of a type's inputs, and the /state and /action answers.
// GUI thread.
#include "app/http_routes.h"
#include "model/json.h"

#include <functional>
#include <string>
#include <string_view>

namespace kvn {
struct FunctionCall;
class Store;
}  // namespace kvn

namespace kvn::presenter {

// A page of the program's web folder, read once at start-up so that no
// request waits on the disk: through the bounded reader (a plain file of at
// most 4 MB, never a pipe that would hold the start), else a page titled
// `title` that says it is missing.
std::string webFolderPage(const char* name, const char* title);

// Runs a function as the engine does (Engine::tryExecute).
using RouteExecute = std::function<bool(const FunctionCall& call, std::string* error)>;
// The state document of an input key.
using RouteState = std::function<Json(const std::string& key)>;

// The input a request's "input" names (a key, else a number or title) when
// it is of `type`, else the first input of `type`. Strict (actions): a name
// that finds nothing fails with "Input not found". Empty with `error` set
// when there is none.
std::string resolveRouteInput(const Store& store, const HttpRequest& request, std::string_view type,
                              std::string& error, bool strict);

// {"inputs": [{key, number, title}...], "state": the resolved input's state
// or null, "error" when nothing was resolved}.
HttpReply routeStateReply(const Store& store, const HttpRequest& request, std::string_view type,
                          const RouteState& state);

// Runs "fn" (given the `prefix` when it lacks it) with the query's "value"
// on the input: {"ok": true, "state"} or {"ok": false, "error"} with 404
// (no input), 400 (no fn, or the function refused).
HttpReply routeActionReply(const Store& store, const HttpRequest& request, std::string_view type,
                           std::string_view prefix, const RouteExecute& execute, const RouteState& state);

}  // namespace kvn::presenter
