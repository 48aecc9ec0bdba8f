// Modules of the model, which sits below the module registry and so cannot
// register them itself.
#include "app/engine_host.h"
#include "app/module_registry.h"
#include "model/local_items.h"
#include "model/presets.h"

namespace kvn {

KVN_MODULE(44, localitems)

void kvn_module_init_localitems(const ModuleContext& context)
{
    if (context.engineHost)
        localItems(context.engineHost->store(), Presets::instance());
}

}  // namespace kvn
