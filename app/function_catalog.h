#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// One named function as editors, the palette and the web API list it.
struct FunctionInfo {
    std::string name;         // as called and shown ("SetVolume")
    std::string category;     // the group editors list it under ("Audio")
    std::string description;  // one-line help; may be empty

    bool operator==(const FunctionInfo&) const = default;
};

// The catalogue: every listed registration of the program's function
// registry (model/function_registry.h), the built-in functions in the order
// of their table (app/function_listing.h), then the others in registration
// order. GUI thread only; it follows the registry, so it only grows.
const std::vector<FunctionInfo>& functionCatalog();

// Lower-cased name -> the catalogue's spelling.
const std::map<std::string, std::string>& functionNameMap();

// The catalogue's spelling of `name`, or `name` unchanged when unknown. Any
// thread once the modules' functions are registered (the registry only
// changes while they start).
std::string canonicalFunctionName(std::string_view name);

// The help text of `name`: the text of the two families whose help follows
// from the name itself (familyDescription), else the help of the function
// named exactly `name`; empty when neither has one.
std::string functionDescription(std::string_view name);

// The help the overlay family ("OverlayInput<D>", "...In", "...Out": D is
// the 13th byte, whatever it is) and the delay family ("SetMasterDelay",
// "SetBusADelay" ... "SetBusGDelay") take from their names; empty for any
// other name. Their registrations take their help from here.
std::string familyDescription(std::string_view name);

// Whether the function acts on a selectable mix (transition effects, CutDirect,
// SetFader, PreviewInput, ActiveInput, Transition1-4, Stinger1-8, ...).
bool functionUsesMix(std::string_view name);

// The names listed under `category` in catalogue order; for "All" every name:
// the transition effects first, then the rest sorted without ASCII case.
std::vector<std::string> functionsInCategory(std::string_view category);

// The catalogue as the web API lists it: a compact JSON array of
// {"name", "category", "description"}.
std::string functionCatalogJson();

}  // namespace kvn
