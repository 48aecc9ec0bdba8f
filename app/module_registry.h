#pragma once
#include "app/module_context.h"
#include "model/registry.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

// One feature module: started once, after the engine, in ascending priority.
struct ModuleEntry {
    int priority = 0;
    std::string name;  // lower case with underscores ("decklink_sdi_ui")
    // Registers the module's functions, handlers, dialogs, ... in the
    // context's registries and creates the module's service objects.
    std::function<void(const ModuleContext&)> init;
};

// The modules in registration order (static-initialiser order); names are
// not checked for repeats.
class ModuleList : public Registry<ModuleEntry, OnDuplicate::KeepAll> {};

// Appends a module to the list; called from static initialisers. Returns true.
bool registerModule(int priority, std::string name, std::function<void(const ModuleContext&)> init);

// The process-wide list, created on first use so that a registration from
// any unit's static initialiser finds it whatever order they run in.
const ModuleList& moduleList();

// Calls every init once with `context`, on the calling (GUI) thread, in
// ascending priority; equal priorities keep their order. Inits never throw.
void startModules(std::vector<ModuleEntry> modules, const ModuleContext& context);
// startModules on the module list with the program's context; called once
// by start-up.
void runModules();

// A window that opens by name.
struct DialogEntry {
    std::string name;           // compared case-sensitively
    std::function<void()> open;
};

// A later opener of a name replaces the earlier one.
class DialogRegistry : public Registry<DialogEntry> {};

// The process-wide dialogs; whatever opens a window by name reads them.
DialogRegistry& dialogRegistry();
// Stores the opener under `name` in the process-wide dialogs, replacing an
// earlier one (for code outside a module init). Returns true.
bool registerDialog(const std::string& name, std::function<void()> opener);
// Runs the opener filed under exactly `name`; false when there is none.
bool openDialog(const std::string& name);

}  // namespace kvn

// Registers the module `name` with its init kvn_module_init_<name>, which the
// unit defines:
//   KVN_MODULE(95, updater)
//   void kvn_module_init_updater(const ModuleContext& context) { context.dialogs.add(...); }
#define KVN_MODULE(priority, name)                                                    \
    void kvn_module_init_##name(const ::kvn::ModuleContext& context);                 \
    [[maybe_unused]] static const bool kvn_module_registered_##name =                 \
        ::kvn::registerModule(priority, #name, &kvn_module_init_##name);
