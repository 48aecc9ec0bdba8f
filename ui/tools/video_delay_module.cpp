// Module "videodelay": switches recording into a Video Delay input's
// buffer and saves its last seconds as a clip. Its functions keep their
// places in the built-in catalogue; this registration takes over their
// steps. It answers the Input Settings window's "saving?" question.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/source_service_hooks.h"
#include "app/test_hooks.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "ui/tools/video_delay.h"
#include "ui/tools/video_delay_saver.h"

#include <QCoreApplication>

#include <cstdlib>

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

// The Duration parameter in ms; 0 when absent or not a number.
double durationOf(const FunctionCall& call)
{
    const std::string text = call.param("Duration");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' ? value : 0.0;
}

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
    functions.push_back({.name = "SaveVideoDelay",
                         .category = "Input",
                         .params = {FunctionParam::Duration},
                         .run = [](FunctionContext& c) {
                             saveVideoDelayClip(c.engine, findVideoDelayInput(c.engine.store(), c.call.input()),
                                                durationOf(c.call));
                         }});
    context.functions->add("Input", std::move(functions));
    setVideoDelaySavingProbe(&videoDelayClipSaving);
    // What the Input Settings window's Save button reads, for the test harness.
    context.testHooks.add({"videoDelaySaving", [](const std::string& key) {
                               return std::string(isVideoDelaySaving(key) ? "true" : "false");
                           }});
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopVideoDelaySavers(); });
}

}  // namespace kvn
