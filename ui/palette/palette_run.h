#pragma once
// Running a command palette action: function calls and input actions run
// at once and report their error (empty: success); windows, Settings
// pages, presets and commands are posted to run after the palette closed.
// GUI thread.
#include "model/json.h"

#include <string>

namespace kvn {

class Engine;

// "Failed" stands for a failure the engine gave no text for.
std::string runPaletteAction(Engine& engine, const Json& action);
// The deferred kinds ("dlg", "tool", "settings", "preset", "cmd").
void openPaletteAction(Engine& engine, const Json& action);

}  // namespace kvn
