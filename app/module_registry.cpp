/*
 * Collects modules during static initialisation, then runs their inits in priority order on
 * request; also opens dialogs by name.
 */
#include "app/module_registry.h"

#include <algorithm>

namespace kvn {

namespace {
ModuleList& modules()
{
    static ModuleList list;
    return list;
}
}  // namespace

bool registerModule(int priority, std::string name, std::function<void(const ModuleContext&)> init)
{
    return modules().add({priority, std::move(name), std::move(init)});
}

const ModuleList& moduleList()
{
    return modules();
}

void startModules(std::vector<ModuleEntry> list, const ModuleContext& context)
{
    // Stable, so priorities 95, 44, 44 run as the first 44, the second 44, then 95.
    std::stable_sort(list.begin(), list.end(),
                     [](const ModuleEntry& a, const ModuleEntry& b) { return a.priority < b.priority; });
    // The list is a by-value copy: a module registered from inside an init neither disturbs this
    // loop nor gets run by it.
    for (const ModuleEntry& module : list)
        if (module.init)
            module.init(context);
}

void runModules()
{
    startModules(modules().entries(), programContext());
}

DialogRegistry& dialogRegistry()
{
    static DialogRegistry dialogs;
    return dialogs;
}

bool registerDialog(const std::string& name, std::function<void()> opener)
{
    dialogRegistry().add({name, std::move(opener)});
    return true;
}

bool openDialog(const std::string& name)
{
    const DialogEntry* dialog = dialogRegistry().find(name);
    if (!dialog)
        return false;
    // A copy: the opener may register dialogs itself.
    const std::function<void()> opener = dialog->open;
    // A known name with an empty opener runs nothing, yet still counts as found and returns true.
    if (opener)
        opener();
    return true;
}

}  // namespace kvn
