// The scoreboard state document and the route "scoreboard".
#include "production/presenter/score_route.h"

#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "production/presenter/score_clocks.h"

#include <nlohmann/json.hpp>

namespace kvn::presenter {

namespace {

constexpr std::size_t kRouteLength = 11;  // "/scoreboard"

Json inputList(const Store& store)
{
    Json list = Json::array();
    for (const InputState& input : store.state.inputs)
        if (input.type == kScoreboardType)
            list.push_back({{"key", input.key}, {"number", input.number}, {"title", input.title}});
    return list;
}

HttpReply stateReply(const ScoreRouteEnv& env, const HttpRequest& request)
{
    std::string error;
    const std::string key = resolveScoreboardInput(env.boards.store(), request, kScoreboardType, error, false);
    Json body{{"inputs", inputList(env.boards.store())},
              {"state", key.empty() ? Json() : scoreboardState(env.boards, key)}};
    if (!error.empty())
        body["error"] = error;
    return jsonReply(body);
}

HttpReply actionReply(const ScoreRouteEnv& env, const HttpRequest& request)
{
    std::string error;
    const std::string key = resolveScoreboardInput(env.boards.store(), request, kScoreboardType, error, true);
    if (key.empty())
        return jsonReply(Json{{"ok", false}, {"error", error}}, 404);
    const auto fn = request.query.find("fn");
    if (fn == request.query.end() || fn->second.empty())
        return jsonReply(Json{{"ok", false}, {"error", "Missing fn"}}, 400);
    std::string name = fn->second;
    if (lower(name).rfind("scoreboard", 0) != 0)
        name = "Scoreboard" + name;
    FunctionCall call = makeFunctionCall(name, key);
    if (const auto value = request.query.find("value"); value != request.query.end())
        call.params["Value"] = value->second;
    if (!env.execute || !env.execute(call, &error))
        return jsonReply(Json{{"ok", false}, {"error", error}}, 400);
    return jsonReply(Json{{"ok", true}, {"state", scoreboardState(env.boards, key)}});
}

}  // namespace

Json scoreboardState(Scoreboards& boards, const std::string& key)
{
    const InputState* input = boards.store().inputByKey(key);
    if (!input)
        return Json::object();
    const ScoreParams params = readScoreParams(*input);
    boards.syncScoreRt(key, params);
    const ClockState clocks = boards.clockState(key);
    const SportPreset& preset = sportPreset(params);
    Json history = Json::array();
    for (const SetScore& set : params.history)
        history.push_back(Json::array({set.home, set.away}));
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

std::string resolveScoreboardInput(const Store& store, const HttpRequest& request, std::string_view type,
                                   std::string& error, bool strict)
{
    if (const auto named = request.query.find("input"); named != request.query.end() && !named->second.empty()) {
        const InputState* input = store.inputByKey(named->second);
        if (!input)
            input = store.findInput(named->second);
        if (input && input->type == type)
            return input->key;
        if (!input && strict) {
            error = "Input not found";
            return {};
        }
    }
    std::string key = findInputByType(store, type);
    if (key.empty())
        error = "No " + std::string(type) + " input";
    return key;
}

HttpReply scoreboardRoute(const ScoreRouteEnv& env, const HttpRequest& request)
{
    const std::string sub = lower(request.path.size() > kRouteLength ? request.path.substr(kRouteLength) : "");
    if (sub.empty() || sub == "/index.html") {
        if (request.method != "GET" && request.method != "HEAD")
            return HttpReply{405, "text/plain", "Method Not Allowed"};
        return HttpReply{200, "text/html; charset=utf-8", env.page};
    }
    if (sub == "/state")
        return stateReply(env, request);
    if (sub == "/action") {
        if (request.method != "POST")
            return jsonReply(Json{{"ok", false}, {"error", "Use POST"}}, 405);
        return actionReply(env, request);
    }
    return HttpReply{404, "text/plain", "Not found"};
}

}  // namespace kvn::presenter
