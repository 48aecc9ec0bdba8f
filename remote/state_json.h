#pragma once
// The JSON documents web pages and tools poll: the inputs of /statejson,
// the title fields of /titlesjson, the web shortcuts of /shortcutsjson, the
// function list of /api/functions and the whole production of /api/kavren;
// and the plain tally text. Compact, object members in byte order.
#include "model/json.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
struct AppSettings;
struct FunctionInfo;
struct ProductionState;
}  // namespace kvn

namespace kvn::net {

// The documents of the given show and settings (`tally` one character per
// input, as tallyText gives it). Any thread that owns its arguments.
std::string inputsJson(const ProductionState& show, std::string_view tally);
std::string titlesJson(const ProductionState& show);
std::string shortcutsJson(const AppSettings& settings);
std::string functionsJson(const std::vector<FunctionInfo>& catalog);

// The same of the running program (the API backend's show, settings and
// tally, the function catalogue). GUI thread.
std::string inputsJson();
std::string titlesJson();
std::string shortcutsJson();
std::string functionsJson();
// The production with the states the feature modules publish on their
// routes; members whose route is missing or fails are null. GUI thread.
std::string stateJson();
// The backend's tally text; empty without one. GUI thread.
std::string tallyText();

// The number of the input with that key; 0 for none.
int inputNumberOf(const ProductionState& show, const std::optional<std::string>& key);

// Calls a module route in-process with a GET of `path`: the reply body as
// JSON when the route exists, answers 200 and the body parses; else null.
// GUI thread.
Json callRoute(const std::string& name, const std::string& path, std::map<std::string, std::string> query = {});

}  // namespace kvn::net
