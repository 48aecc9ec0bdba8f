// The answers both presenter routes give in the same way.
#include "production/presenter/presenter_route.h"

#include "model/bounded_file.h"
#include "model/folders.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "production/presenter/score_model.h"

#include <nlohmann/json.hpp>

namespace kvn::presenter {

namespace {

// Answers the state and action requests of a presenter route for one input type, and loads a
// route's page. Both answers first turn the request's "input" into an input key, but the state
// answer lets an unknown name fall back to the type's first input while the action answer refuses
// it. The action answer then runs the function through the caller's callback and asks for the
// state afterwards. The store is only read here, and nothing is kept between requests.
constexpr qint64 kMaxWebPageBytes = 4 << 20;

Json inputsJson(const Store& store, std::string_view type)
{
    Json list = Json::array();
    for (const InputState& input : store.state.inputs)
        if (input.type == type)
            list.push_back({{"key", input.key}, {"number", input.number}, {"title", input.title}});
    return list;
}

}  // namespace

std::string resolveRouteInput(const Store& store, const HttpRequest& request, std::string_view type,
                              std::string& error, bool strict)
{
    if (const auto named = request.query.find("input"); named != request.query.end() && !named->second.empty()) {
        const InputState* input = store.inputByKey(named->second);
        // The key is tried before the number or title, so an input whose key equals another
        // input's title wins.
        if (!input)
            input = store.findInput(named->second);
        if (input && input->type == type)
            return input->key;
        // Only a name that finds nothing is refused. One that finds an input of another type goes
        // on to the fallback below, strict or not.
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

HttpReply routeStateReply(const Store& store, const HttpRequest& request, std::string_view type,
                          const RouteState& state)
{
    std::string error;
    const std::string key = resolveRouteInput(store, request, type, error, false);
    // The callback runs only with a resolved key; without one, "state" is JSON null.
    Json body{{"inputs", inputsJson(store, type)}, {"state", key.empty() ? Json() : state(key)}};
    if (!error.empty())
        body["error"] = error;
    return jsonReply(body);
}

HttpReply routeActionReply(const Store& store, const HttpRequest& request, std::string_view type,
                           std::string_view prefix, const RouteExecute& execute, const RouteState& state)
{
    std::string error;
    const std::string key = resolveRouteInput(store, request, type, error, true);
    if (key.empty())
        return jsonReply(Json{{"ok", false}, {"error", error}}, 404);
    const auto fn = request.query.find("fn");
    if (fn == request.query.end() || fn->second.empty())
        return jsonReply(Json{{"ok", false}, {"error", "Missing fn"}}, 400);
    std::string name = fn->second;
    // The test ignores case: with the prefix "Prompter", "Play" becomes "PrompterPlay" and
    // "prompterPlay" stays as it is.
    if (lower(name).rfind(lower(prefix), 0) != 0)
        name = std::string(prefix) + name;
    FunctionCall call = makeFunctionCall(name, key);
    // Without a "value" in the query the parameter is not set at all, while an empty one is passed
    // on as empty.
    if (const auto value = request.query.find("value"); value != request.query.end())
        call.params["Value"] = value->second;
    if (!execute || !execute(call, &error))
        return jsonReply(Json{{"ok", false}, {"error", error}}, 400);
    return jsonReply(Json{{"ok", true}, {"state", state(key)}});
}

std::string webFolderPage(const char* name, const char* title)
{
    const QString path = resourcesFolder() + QStringLiteral("/web/") + QLatin1String(name);
    const std::optional<QByteArray> page = tryReadBoundedFile(path, kMaxWebPageBytes);
    if (page)
        return page->toStdString();
    qWarning("presenter: the page %s is missing", qPrintable(path));
    return std::string("<!DOCTYPE html><title>") + title + "</title><p>The page is missing.</p>";
}

}  // namespace kvn::presenter
