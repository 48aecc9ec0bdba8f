// Module "datasources": the manager wired to the store and the presets, the
// DataSource functions and the titles' reload hook.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "model/function_handlers.h"
#include "model/presets.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"
#include "titles/title_files.h"

namespace kvn {

KVN_MODULE(61, datasources)

void kvn_module_init_datasources(const ModuleContext& context)
{
    DataSources& manager = DataSources::instance();
    Store& store = Store::instance();
    QObject::connect(&store, &Store::changed, &manager, [&manager] {
        manager.reconcile();
        manager.saveGlobal();
    });
    QObject::connect(&store, &Store::settingsChanged, &manager, [&manager] { manager.saveGlobal(); });
    QObject::connect(&Presets::instance(), &Presets::loaded, &manager, [&manager] { manager.loadGlobal(); });
    manager.loadGlobal();
    manager.reconcile();
    if (context.functionHandlers)
        context.functionHandlers->add(
            [&manager](const std::string& name, const FunctionCall& call) { return manager.handle(name, call); });
    refreshInputDataSources() = [](const std::string& inputKey) { refreshInputDataSources(inputKey); };
}

}  // namespace kvn
