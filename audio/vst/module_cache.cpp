#include "audio/vst/module_cache.h"

#include "audio/vst/vst3/host_application.h"
#include "audio/vst/vst3/module.h"
#include "audio/vst/vst3/strings.h"

#include <map>

namespace kvn::vst {

namespace {

class KvnHostApplication final : public vst3::HostApplication {
public:
    vst3::tresult getName(vst3::String128 name) override
    {
        return vst3::toUtf16("Kavren", name, 128) ? vst3::kResultOk : vst3::kInternalError;
    }
    // One object for the process's life: plug-ins that count it change nothing.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
};

// Never destroyed: at the program's exit a module's own statics are gone
// before ours (they were made later), so its ModuleExit must not run then;
// the quit unloads what it can before (PluginManager::shutdown).
std::map<std::string, std::shared_ptr<vst3::Module>>& cache()
{
    static auto* const modules = new std::map<std::string, std::shared_ptr<vst3::Module>>;
    return *modules;
}

}  // namespace

vst3::HostApplication& hostApplication()
{
    static KvnHostApplication* const host = new KvnHostApplication;
    return *host;
}

std::shared_ptr<vst3::Module> loadModule(const std::string& path, std::string* error)
{
    auto& modules = cache();
    if (const auto found = modules.find(path); found != modules.end())
        return found->second;
    std::string description;
    std::shared_ptr<vst3::Module> module = vst3::Module::load(path, description);
    if (!module) {
        if (error)
            *error = description.empty() ? "Could not load " + path : description;
        return nullptr;
    }
    module->setHostContext(hostApplication().unknown());
    modules.emplace(path, module);
    return module;
}

void releaseUnusedModules()
{
    auto& modules = cache();
    for (auto it = modules.begin(); it != modules.end();)
        it = it->second.use_count() == 1 ? modules.erase(it) : std::next(it);
}

}  // namespace kvn::vst
