// Modules of the model, which sits below the module registry and so cannot
// register them itself.
#include "app/module_registry.h"
#include "model/local_items.h"

namespace kvn {

KVN_MODULE(44, localitems)

void kvn_module_init_localitems(const ModuleContext&)
{
    localItems();
}

}  // namespace kvn
