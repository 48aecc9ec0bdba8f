#include "app/module_registry.h"

#include <algorithm>

namespace kvn {

namespace {
// Created on first use, so registrations from any unit's static initialiser
// find it whatever order the initialisers run in.
std::vector<ModuleEntry>& modules()
{
    static std::vector<ModuleEntry> list;
    return list;
}
}  // namespace

bool registerModule(int priority, std::string name, std::function<void()> init)
{
    modules().push_back({priority, std::move(name), std::move(init)});
    return true;
}

const std::vector<ModuleEntry>& moduleList()
{
    return modules();
}

void startModules(std::vector<ModuleEntry> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const ModuleEntry& a, const ModuleEntry& b) { return a.priority < b.priority; });
    for (const ModuleEntry& module : list)
        if (module.init)
            module.init();
}

void runModules()
{
    startModules(modules());
}

std::map<std::string, std::function<void()>>& dialogRegistry()
{
    static std::map<std::string, std::function<void()>> dialogs;
    return dialogs;
}

bool registerDialog(const std::string& name, std::function<void()> opener)
{
    dialogRegistry()[name] = std::move(opener);
    return true;
}

bool openDialog(const std::string& name)
{
    const auto& dialogs = dialogRegistry();
    const auto it = dialogs.find(name);
    if (it == dialogs.end())
        return false;
    // A copy: the opener may register dialogs itself.
    const std::function<void()> opener = it->second;
    if (opener)
        opener();
    return true;
}

}  // namespace kvn
