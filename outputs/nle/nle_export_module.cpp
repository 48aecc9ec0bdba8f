// The timeline export module: the named function that writes the last
// MultiCorder take's editing timelines again.
#include "app/module_registry.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "outputs/nle/timeline_export.h"

KVN_MODULE(66, nle_export)

void kvn_module_init_nle_export(const kvn::ModuleContext& context)
{
    if (!context.functions)
        return;
    context.functions->add(
        "Output",
        {{.name = kvn::nle::kExportFunction,
          .help = "Write the editing timelines of the last MultiCorder recording: FCPXML multicam for DaVinci "
                  "Resolve / Final Cut Pro and FCP 7 XML for Premiere Pro.",
          .runCall = [](const kvn::FunctionCall& call) { kvn::nle::handleFunction(kvn::nle::kExportFunction, call); }}});
}
