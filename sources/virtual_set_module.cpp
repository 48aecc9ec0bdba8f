// Module "virtualset": the "VirtualSet" input kind and its picks for the
// input selection window.
#include "app/module_registry.h"
#include "sources/catalog.h"
#include "sources/source_registry.h"
#include "sources/virtual_set.h"

#include <QImage>

namespace kvn {

KVN_MODULE(54, virtualset)

void kvn_module_init_virtualset(const ModuleContext&)
{
    SourceRegistry::add("VirtualSet", [](const InputState& input) -> std::unique_ptr<Source> {
        return std::make_unique<VirtualSetSource>(input);
    });
    Catalog::virtualSetsHook() = [] {
        std::vector<Catalog::TitleInfo> sets;
        for (const std::string& name : virtualSetNames())
            sets.push_back({name, name, "Virtual Sets", drawVirtualSet(name, 0, 320, 180)});
        return sets;
    };
}

}  // namespace kvn
