/*
 * Hooks the generated kinds into the program: the module's init function hands its context to
 * registerAll, which registers the kinds one after another. Moving a call there also moves that
 * kind's entry in the dialog.
 */
#include "app/module_registry.h"
#include "sources/generated/generators.h"
#include "sources/generated/clock.h"
#include "sources/generated/monitor.h"
#include "sources/generated/qr_code.h"
#include "sources/generated/test_signal.h"
#include "sources/generated/visualizer.h"

namespace kvn {

KVN_MODULE(85, generators)

void kvn_module_init_generators(const ModuleContext& context) { gen::registerAll(context); }

}  // namespace kvn

namespace kvn::gen {

void registerAll(const ModuleContext& context)
{
    // In the order the Add Input dialog lists them.
    registerClock(context);
    registerTestSignals(context);
    registerQrCode(context);
    registerVisualizer(context);
    registerAudioMonitor(context);
}

}  // namespace kvn::gen
