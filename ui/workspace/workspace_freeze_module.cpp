// Module "workspace_freeze": the freeze and still functions, their two
// window-list entries, the "❄ FROZEN" badge over the Output monitor, and
// the test hooks "workspace.clock" (the workspace tools' time) and
// "workspace.freeze" (the freeze record as JSON).
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/monitor_overlays.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "model/json.h"
#include "ui/workspace/output_freeze.h"
#include "ui/workspace/workspace_clock.h"

#include <nlohmann/json.hpp>

namespace kvn {

KVN_MODULE(87, workspace_freeze)

namespace {

using workspace::OutputFreeze;

// Channels count from 0 in the state and from 1 in the JSON, so an overlay on channel 0 is
// reported as 1. A missing previous input becomes an empty string, which keeps the key present in
// every answer.
std::string freezeJson(const workspace::FreezeState& state)
{
    Json overlays = Json::array();
    for (const workspace::FrozenOverlay& overlay : state.overlays)
        overlays.push_back({{"channel", overlay.channel + 1}, {"input", overlay.input}});
    return dumpJson(Json{{"frozen", state.frozen},
                {"pending", state.pending},
                {"previousInput", state.previousInput.value_or("")},
                {"freezeInput", state.freezeInput},
                {"overlays", overlays}});
}

// SnapshotToInput's target: "Value" when given, else "Input".
std::string snapshotTarget(const FunctionCall& call)
{
    // With Value "Preview" and Input "3" the target is "Preview"; with an empty Value it is "3".
    // When both are empty, the empty text itself is passed on to snapshotToInput.
    const std::string value = call.param("Value");
    return value.empty() ? call.param("Input") : value;
}

}  // namespace

void kvn_module_init_workspace_freeze(const ModuleContext& context)
{
    // Everything below works on the engine, so without one the module registers nothing, the test
    // hooks included.
    Engine* engine = context.engine;
    if (!engine)
        return;
    // The functions, the badge and the freeze hook below capture this raw pointer, so the object
    // must live as long as any of those entries can still be called.
    auto* freeze = new OutputFreeze(*engine, workspace::workspaceClock(), engine);
    // The function registry is optional: without it the window entries, the badge and the hooks
    // are still added.
    if (context.functions) {
        using P = FunctionParam;
        context.functions->add(
            "Workspace",
            {{.name = "FreezeOutput",
              .help = "Freeze the Output on its current picture (cuts to a Freeze Frame input and switches overlays "
                      "off without any visible change).",
              .run = [freeze](FunctionContext&) { freeze->freeze(); }},
             {.name = "UnfreezeOutput",
              .help = "Cut back to the input shown before FreezeOutput and bring the overlays back.",
              .run = [freeze](FunctionContext&) { freeze->unfreeze(); }},
             {.name = "FreezeOutputToggle",
              .help = "Freeze or unfreeze the Output.",
              .run = [freeze](FunctionContext&) { freeze->toggle(); }},
             {.name = "SnapshotToInput",
              .help = "Capture a still into a new Image input (Documents/Kavren Stills). Value = Output (default), "
                      "Preview or an input.",
              .params = {P::Input, P::Value},
              .run = [freeze](FunctionContext& call) { freeze->snapshotToInput(snapshotTarget(call.call)); }}});
    }
    const QString group = QStringLiteral("Workspace");
    // The entries run the functions by name through the engine instead of calling the freeze
    // object, so a click takes the same path as any other call of the function. The result of
    // tryExecute is not looked at.
    context.windows.add({QStringLiteral("Freeze / Unfreeze Output"),
                         [engine] { engine->tryExecute(makeFunctionCall("FreezeOutputToggle")); }, group});
    // This call carries neither Value nor Input, so the choice of the default picture is left to
    // snapshotToInput.
    context.windows.add({QStringLiteral("Capture Still to Input"),
                         [engine] { engine->tryExecute(makeFunctionCall("SnapshotToInput")); }, group});
    if (context.monitorOverlays)
        context.monitorOverlays->add({"workspace_freeze", [freeze](QPainter& painter, const QRectF& picture,
                                                                   bool isOutput) {
                                          // The callback passes isOutput on unfiltered; paintBadge
                                          // has to tell the Output's picture from the others.
                                          freeze->paintBadge(painter, picture, isOutput);
                                      }});
    // This is the same clock object that the freeze was built with, so a time set here is the one
    // it reads.
    context.testHooks.add(
        {"workspace.clock", [](const std::string& arg) { return workspace::clockHook(workspace::workspaceClock(), arg); }});
    // The argument is ignored; the state is read anew at each call.
    context.testHooks.add({"workspace.freeze", [freeze](const std::string&) { return freezeJson(freeze->state()); }});
}

}  // namespace kvn
