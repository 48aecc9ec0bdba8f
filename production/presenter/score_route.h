#pragma once
// The scoreboard state document and the web route "scoreboard": the
// scorekeeper page, /state and /action. GUI thread (the web server queues
// module routes there).
#include "app/http_routes.h"
#include "model/json.h"

#include <functional>
#include <string>

namespace kvn {
struct FunctionCall;
}  // namespace kvn

namespace kvn::presenter {

class Scoreboards;

// The live state of one Scoreboard input, formatted as it is drawn; an
// empty object for a key that names no input.
Json scoreboardState(Scoreboards& boards, const std::string& key);

struct ScoreRouteEnv {
    Scoreboards& boards;
    // Runs a function as the engine does (Engine::tryExecute).
    std::function<bool(const FunctionCall& call, std::string* error)> execute;
    std::string page;  // the scorekeeper page's HTML
};

HttpReply scoreboardRoute(const ScoreRouteEnv& env, const HttpRequest& request);

}  // namespace kvn::presenter
