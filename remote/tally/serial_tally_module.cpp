// Module "tallyserial": the serial tally lamps follow the engine's
// programme and preview on every tally change and on the 500 ms refresh.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/tally.h"
#include "model/store.h"
#include "remote/tally/serial_tally.h"

#include <QCoreApplication>

namespace kvn {

KVN_MODULE(64, tallyserial)

void kvn_module_init_tallyserial(const ModuleContext& context)
{
    if (!context.engine)
        return;
    Engine& engine = *context.engine;
    auto* lamps = new SerialTally([&engine] {
        const Store& store = engine.store();
        return wantedTallyPins(store.state.inputs, store.settings.tally.arduino, engine.tally().programmeSet(),
                               engine.tally().previewSet());
    });
    QObject::connect(&engine, &Engine::tallyChanged, lamps, [lamps] { lamps->update(false); });
    // Gone with its ports before the engine; no switch-off lines at exit.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [lamps] { delete lamps; });
    lamps->start();
}

}  // namespace kvn
