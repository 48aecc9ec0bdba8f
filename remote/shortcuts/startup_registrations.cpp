// The modules of the control services that have no unit of their own in
// this build yet, registered here once under their names and priorities so
// that the module order stays as the finished program has it: "ptz" (43).
// Its functions are the engine's stand-ins until the service comes; the
// unit that brings one takes its row out. "shortcuts" (40), "scripting"
// (41), "sendkeys" (42) and "tallyserial" (64) register beside their inits,
// "localitems" (44) in app/model_modules.cpp.
#include "app/module_registry.h"

namespace kvn {
namespace {

struct LaterModule {
    int priority;
    const char* name;
};
constexpr LaterModule kLaterModules[] = {{43, "ptz"}};

[[maybe_unused]] const bool laterModulesRegistered = [] {
    for (const auto& [priority, name] : kLaterModules)
        registerModule(priority, name, [](const ModuleContext&) {});
    return true;
}();

}  // namespace
}  // namespace kvn
