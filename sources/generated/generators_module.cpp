#include "app/module_registry.h"
#include "sources/generated/generators.h"
#include "sources/generated/test_signal.h"

namespace kvn {

KVN_MODULE(85, generators)

void kvn_module_init_generators(const ModuleContext& context) { gen::registerAll(context); }

}  // namespace kvn

namespace kvn::gen {

void registerAll(const ModuleContext& context)
{
    // The clock, QR code, visualiser and monitor register here too, before
    // and after the test signals, as they come.
    registerTestSignals(context);
}

}  // namespace kvn::gen
