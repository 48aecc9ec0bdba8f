// Module "ndi": NDI inputs. An "NDI" input becomes an NdiSource, except one
// that names a desktop target, which the general factory makes a desktop
// capture.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "devices/netvideo/ndi_source.h"
#include "model/input_state.h"
#include "sources/source_registry.h"

namespace kvn {

KVN_MODULE(45, ndi)

void kvn_module_init_ndi(const ModuleContext& context)
{
    if (context.sources)
        context.sources->add("NDI", [](const InputState& input) -> std::unique_ptr<Source> {
            if (input.source.desktopSourceId && !input.source.desktopSourceId->empty())
                return nullptr;
            return std::make_unique<NdiSource>(input);
        });
}

}  // namespace kvn
