#pragma once
// Typed function calls in the command palette ("cut 3", "fade 2 500",
// "SetVolume Input=3 Mic 40"): which functions take an Input or a
// Duration, how parameter words become a call, the call's summary line,
// and the "Run" items a query's first word offers. GUI thread.
#include "model/function_call.h"
#include "ui/palette/palette_item.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kvn {

class Store;
struct FunctionInfo;

// By category (Output, Preset, PlayList, Scripting, DataSources, Replay,
// Remote), then by the names that do take one, then by name patterns.
bool takesNoInput(const FunctionInfo& function);
// The transition effects and Transition1-4, Stinger1-8.
bool takesDuration(const std::string& name);

// Named words (input=, value=, duration=, selectedname=, selectedindex=,
// mix=, channel=, layer=) first; then the first positional word is the
// Input (when the function takes one), a last number the Duration (when it
// takes one), the rest the Value.
FunctionCall parsePaletteParams(const FunctionInfo& function, const QStringList& words);
// "Input=3 (3 Camera)  ·  Value=50": the call's parameters in their order,
// an input followed by its number and title when `store` finds it.
QString paramSummary(const Store* store, const FunctionCall& call);

// The "Run" items of a typed call: none unless the query has two words or
// more or the typed text ends with a space; at most three.
std::vector<PaletteItem> typedFunctionItems(const std::vector<FunctionInfo>& catalog, const Store* store,
                                            const QString& typed);

}  // namespace kvn
