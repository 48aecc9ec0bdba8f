// Module "datasources": the manager wired to the store and the presets, the
// DataSource functions, the titles' reload hook and the Data Sources window.
#include "app/engine_host.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/engine_hooks.h"
#include "model/function_registry.h"
#include "model/presets.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"
#include "titles/datasources/data_sources_window.h"

#include <QCoreApplication>
#include <memory>

namespace kvn {

KVN_MODULE(61, datasources)

void kvn_module_init_datasources(const ModuleContext& context)
{
    if (!context.engineHost)
        return;
    Store& store = context.engineHost->store();
    // Lives until the application object goes at exit (with its timers and
    // its network access, its children), after the engine and every window.
    auto* made = new DataSources(store);
    made->setParent(QCoreApplication::instance());
    DataSources& manager = *made;
    QObject::connect(&store, &Store::changed, &manager, [&manager] {
        manager.reconcile();
        manager.saveGlobal();
    });
    // Settings change while a preset opens (its local items), before the
    // global list replaces the preset's: saving then would put the preset's
    // list over the global one. So a settings change saves only when it
    // turns the option on (or off, which forgets the text).
    auto wasOn = std::make_shared<bool>(store.settings.options.dataSourcesGlobal);
    QObject::connect(&store, &Store::settingsChanged, &manager, [&manager, &store, wasOn] {
        const bool on = store.settings.options.dataSourcesGlobal;
        if (on != *wasOn)
            manager.saveGlobal();
        *wasOn = on;
    });
    QObject::connect(&Presets::instance(), &Presets::loaded, &manager, [&manager] {
        manager.showReplaced();
        manager.loadGlobal();
    });
    manager.loadGlobal();
    manager.reconcile();
    if (context.functions) {
        context.functions->add("DataSources", manager.functions());
        context.functions->addFamily([&manager](const FunctionCall& call) { return manager.checkOtherFunction(call); });
    }
    if (context.engineHooks)
        context.engineHooks->titles.install(kTitleDataRefresh,
                                            [&manager](const std::string& inputKey) { manager.refreshInput(inputKey); });
    if (context.engineHooks)
        context.engineHooks->titles.install(
            kDataSourceFeed, [&manager](const std::string& id, const std::string& type, const std::string& name,
                                        const std::vector<DataTable>& tables) { manager.feed(id, type, name, tables); });
    // The Tools menu's own "Data Sources Manager" opens it by this name: no window-list entry besides.
    context.dialogs.add({"dataSources", [&manager] { openDataSources(manager); }});
}

}  // namespace kvn
