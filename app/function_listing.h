#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// One category of the built-in vocabulary of named functions.
struct builtinFunctionGroup {
    std::string category;
    std::vector<std::string> names;
};

// The built-in function table, 16 categories in their listing order; built
// afresh on every call (the catalogue takes it once).
std::vector<builtinFunctionGroup> builtinFunctionTable();

// The built-in help text of a function name; empty when it has none.
std::string functionDescription(std::string_view name);

// The 20 transition effect names of the option tables ("Fade" ... "Cut").
const std::vector<std::string>& transitionEffectNames();

// prefix + N + suffix for N = 1 .. count.
std::vector<std::string> numberedNames(int count, std::string_view prefix, std::string_view suffix = {});
// "Start" + x, "Stop" + x, "StartStop" + x.
std::vector<std::string> startStopNames(std::string_view x);
// x + "Audio", "AudioOff", "AudioOn", "AudioPluginOff", "AudioPluginOn", "AudioPluginOnOff", "AudioPluginShow".
std::vector<std::string> busAudioNames(std::string_view x);
// Appends one group whose names are the runs joined in order.
void addFunctionGroup(std::vector<builtinFunctionGroup>& table, std::string_view category,
                      std::initializer_list<std::vector<std::string>> runs);

}  // namespace kvn
