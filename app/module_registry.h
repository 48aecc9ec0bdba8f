#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvn {

// One feature module: started once, after the engine, in ascending priority.
struct ModuleEntry {
    int priority = 0;
    std::string name;             // lower case with underscores ("decklink_sdi_ui")
    std::function<void()> init;   // registers the module's functions, handlers, dialogs, ...
};

// Appends a module to the list; called from static initialisers. Returns true.
bool registerModule(int priority, std::string name, std::function<void()> init);

// The modules in registration order (static-initialiser order).
const std::vector<ModuleEntry>& moduleList();

// Calls every init once, on the calling (GUI) thread, in ascending priority;
// equal priorities keep their registration order. Inits never throw.
void startModules(std::vector<ModuleEntry> modules);
// startModules on the module list; called once by start-up.
void runModules();

// Dialog name (case-sensitive) -> opener; what opens a window by name reads it.
std::map<std::string, std::function<void()>>& dialogRegistry();
// Stores the opener under `name`, replacing an earlier one. Returns true.
bool registerDialog(const std::string& name, std::function<void()> opener);
// Runs the opener filed under exactly `name`; false when there is none.
bool openDialog(const std::string& name);

}  // namespace kvn

// Registers the module `name` with its init kvn_module_init_<name>, which the
// unit defines: KVN_MODULE(95, updater) void kvn_module_init_updater() { ... }
#define KVN_MODULE(priority, name)                                                    \
    void kvn_module_init_##name();                                                    \
    [[maybe_unused]] static const bool kvn_module_registered_##name =                 \
        ::kvn::registerModule(priority, #name, &kvn_module_init_##name);
