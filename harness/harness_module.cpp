// Module "harness": the harness's own test hooks, over the program's engine.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "harness/harness_hooks.h"

namespace kvn {

KVN_MODULE(90, harness)

void kvn_module_init_harness(const ModuleContext& context) { harness::addHarnessHooks(context); }

void harness::addHarnessHooks(const ModuleContext& context)
{
    // The recorder works on the engine hooks alone, so it is added even when the context has no
    // engine.
    if (context.engineHooks)
        addCallRecorder(context.testHooks, *context.engineHooks);
    addKeyProbe(context.testHooks);
    addRtcEcho(context.testHooks);
    addGuiStall(context.testHooks);
    addPresetOpens(context.testHooks);
    // The hooks added above take no engine. Those below dereference it or reach its store, so a
    // new hook that needs the engine belongs after this return.
    if (!context.engine)
        return;
    addMultiviewProbe(context.testHooks, *context.engine);
    addAvSyncProbe(context.testHooks, *context.engine);
    addOutputsStatusDriver(context.testHooks, context.engine->store());
    addRawTextDriver(context.testHooks, context.engine->store());
}

}  // namespace kvn
