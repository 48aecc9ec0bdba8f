#pragma once
// The scoreboard state document and the web route "scoreboard": the
// scorekeeper page, /state and /action. GUI thread (the web server queues
// module routes there).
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

class Scoreboards;

// The live state of one Scoreboard input, formatted as it is drawn; an
// empty object for a key that names no input.
Json scoreboardState(Scoreboards& boards, const std::string& key);

// The input a request's "input" names when it is a Scoreboard, else the
// first Scoreboard. Strict (actions): a name that finds nothing fails with
// "Input not found". Empty with `error` set when there is none.
std::string resolveScoreboardInput(const Store& store, const HttpRequest& request, std::string_view type,
                                   std::string& error, bool strict);

struct ScoreRouteEnv {
    Scoreboards& boards;
    // Runs a function as the engine does (Engine::tryExecute).
    std::function<bool(const FunctionCall& call, std::string* error)> execute;
    std::string page;  // the scorekeeper page's HTML
};

HttpReply scoreboardRoute(const ScoreRouteEnv& env, const HttpRequest& request);

}  // namespace kvn::presenter
