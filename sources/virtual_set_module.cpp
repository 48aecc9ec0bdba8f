// Module "virtualset": the picks of the "VirtualSet" input kind for the
// input selection window (the kind's source is set beside its class).
#include "app/module_context.h"
#include "app/module_registry.h"
#include "sources/catalog.h"
#include "sources/virtual_set.h"

#include <QImage>

namespace kvn {

KVN_MODULE(54, virtualset)

void kvn_module_init_virtualset(const ModuleContext& context)
{
    context.catalog->virtualSetsHook = [] {
        std::vector<Catalog::TitleInfo> sets;
        for (const std::string& name : virtualSetNames())
            sets.push_back({name, name, "Virtual Sets", drawVirtualSet(name, 0, 320, 180)});
        return sets;
    };
}

}  // namespace kvn
