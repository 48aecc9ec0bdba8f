#pragma once
// Where the command palette's rows come from: every input with every input
// action, every catalogued function (with its keyboard shortcut as badge),
// the windows, Settings pages and commands, the recent presets with the
// preset commands, and the actions run before ("ext"."palette"."recent"
// of the settings, at most 12, newest first). GUI thread.
#include "model/json.h"
#include "ui/palette/palette_item.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class DialogRegistry;
class SettingsTabRegistry;
class Store;
class WindowList;
struct AppSettings;
struct FunctionInfo;
struct InputState;

struct PaletteInputAction {
    const char* label;
    const char* function;  // empty: opens the input's settings window
};
// Preview, Cut, Fade, Quick Play, Overlay 1-4, Audio On / Off, Input Settings….
const std::vector<PaletteInputAction>& paletteInputActions();

// What the sources read.
struct PaletteSources {
    Store* store = nullptr;
    std::function<bool(const std::string& key)> onProgram;
    std::function<bool(const std::string& key)> onPreview;
    const DialogRegistry* dialogs = nullptr;
    const WindowList* windows = nullptr;
    const SettingsTabRegistry* settingsTabs = nullptr;
};

PaletteItem makeInputItem(const PaletteSources& sources, const InputState& input, const PaletteInputAction& action);
PaletteItem makeFunctionItem(const FunctionInfo& function);
// Function name -> the keys of its first plain shortcut ("Ctrl+F1").
const std::map<std::string, std::string>& functionShortcuts();
void rebuildFunctionShortcuts(const AppSettings& settings);

// The table's title, else one made from the id ("audioRecorder": "Audio Recorder").
QString dialogTitle(const QString& id);
// Windows first, then Settings pages, each by label ignoring case.
std::vector<PaletteItem> windowItems(const PaletteSources& sources);
std::vector<PaletteItem> presetItems(const AppSettings& settings);
// Inputs, functions, windows and presets, as the palette opens.
std::vector<PaletteItem> allPaletteItems(const PaletteSources& sources, const std::vector<FunctionInfo>& catalog);

// The row of a stored action; none when its input or input action is gone
// or its kind is unknown.
std::optional<PaletteItem> makeRecentItem(const PaletteSources& sources, const Json& action);
Json loadPaletteRecent(const Store& store);
void savePaletteRecent(Store& store, const Json& action);

}  // namespace kvn
