// Module "videodelay": switches recording into a Video Delay input's
// buffer. Its functions keep their places in the built-in catalogue; this
// registration takes over their steps.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "ui/tools/video_delay.h"

namespace kvn {

namespace {

struct DelayFunctionRow {
    const char* name;
    DelayRecording change;
};

constexpr DelayFunctionRow kDelayFunctions[] = {
    {"VideoDelayStartRecording", DelayRecording::Start},
    {"VideoDelayStopRecording", DelayRecording::Stop},
    {"VideoDelayStartStopRecording", DelayRecording::Toggle},
};

}  // namespace

KVN_MODULE(60, videodelay)

void kvn_module_init_videodelay(const ModuleContext& context)
{
    if (!context.functions)
        return;
    std::vector<FunctionRegistration> functions;
    for (const DelayFunctionRow& row : kDelayFunctions)
        functions.push_back({.name = row.name,
                             .category = "Input",
                             // The Input parameter is read as given: a key only, not a number or a title.
                             .run = [change = row.change](FunctionContext& c) {
                                 switchDelayRecording(c.engine, c.call.input(), change);
                             }});
    context.functions->add("Input", std::move(functions));
}

}  // namespace kvn
