// The scoreboard state document and the route "scoreboard".
#include "production/presenter/score_route.h"

#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "production/presenter/presenter_route.h"
#include "production/presenter/score_clocks.h"

#include <nlohmann/json.hpp>

namespace kvn::presenter {

namespace {

// Answers the scoreboard's web requests and builds the JSON document that describes one live
// scoreboard. scoreboardRoute cuts the fixed prefix off the path and picks the page, /state or
// /action; the last two hand scoreboardState on as a callback, so they share one form of the
// document. That document merges the stored record, the flags of its sport preset and the current
// clock values held by Scoreboards.
constexpr std::size_t kRouteLength = 11;  // "/scoreboard"

}  // namespace

Json scoreboardState(Scoreboards& boards, const std::string& key)
{
    const InputState* input = boards.store().inputByKey(key);
    if (!input)
        return Json::object();
    const ScoreParams params = readScoreParams(*input);
    // The record is handed over before clockState is asked, so the clocks and the rest of the
    // document start from the same params. The times below come from clocks because params.clockMs
    // holds only the starting value while the clock runs.
    boards.syncScoreRt(key, params);
    const ClockState clocks = boards.clockState(key);
    const SportPreset& preset = sportPreset(params);
    Json history = Json::array();
    // Each finished set becomes a pair with home first: 25:20 is [25,20].
    for (const SetScore& set : params.history)
        history.push_back(Json::array({set.home, set.away}));
    // nlohmann/json makes an object of a braced list only when every element is a pair that starts
    // with a string, so new entries must keep that shape.
    return Json{
        {"key", input->key},
        {"number", input->number},
        {"title", input->title},
        {"sport", params.sport},
        {"sportLabel", preset.label},
        {"layout", params.layout},
        {"home", teamState(params, true)},
        {"away", teamState(params, false)},
        {"period", params.period},
        {"periods", params.periods},
        {"periodLabel", periodText(params, false).toStdString()},
        {"periodName", periodText(params, true).toStdString()},
        {"clock",
         {{"ms", clocks.clockMs},
          {"running", clocks.running},
          {"down", params.countDown},
          {"text", clockText(clocks.clockMs, params.countDown, preset.tenths).toStdString()},
          {"enabled", preset.clock},
          {"tenths", preset.tenths}}},
        {"shot",
         {{"ms", clocks.shotMs},
          {"enabled", preset.shot && params.shotClock},
          {"text", shotClockText(clocks.shotMs).toStdString()},
          {"length", params.shotLengthMs},
          {"short", params.shotShortMs}}},
        {"possession", params.possession},
        {"addedTime", params.addedTime},
        {"history", std::move(history)},
        {"tiebreak", params.tiebreak},
        {"features",
         {{"fouls", preset.fouls},
          {"timeouts", preset.timeouts},
          {"penalties", preset.penalties},
          {"sets", preset.sets},
          {"tennis", preset.tennis},
          {"volley", preset.volley},
          {"added", preset.added},
          {"shot", preset.shot},
          {"clock", preset.clock}}},
    };
}

HttpReply scoreboardRoute(const ScoreRouteEnv& env, const HttpRequest& request)
{
    // substr throws when its start lies past the end, so a path no longer than the prefix takes
    // the empty branch and gets the page. Lower-casing makes "/scoreboard/State" match "/state".
    const std::string sub = lower(request.path.size() > kRouteLength ? request.path.substr(kRouteLength) : "");
    if (sub.empty() || sub == "/index.html") {
        if (request.method != "GET" && request.method != "HEAD")
            return HttpReply{405, "text/plain", "Method Not Allowed"};
        return HttpReply{200, "text/html; charset=utf-8", env.page};
    }
    // Holds env by reference, so it must not outlive this call.
    const RouteState state = [&env](const std::string& key) { return scoreboardState(env.boards, key); };
    if (sub == "/state")
        return routeStateReply(env.boards.store(), request, kScoreboardType, state);
    if (sub == "/action") {
        if (request.method != "POST")
            return jsonReply(Json{{"ok", false}, {"error", "Use POST"}}, 405);
        return routeActionReply(env.boards.store(), request, kScoreboardType, "Scoreboard", env.execute, state);
    }
    return HttpReply{404, "text/plain", "Not found"};
}

}  // namespace kvn::presenter
