// Module "workspace_history": the preset history's versions (automatic,
// on every save, on demand), the function "PresetSnapshot", the dialog
// "presetHistory" with its window-list entry, and the test hooks
// "workspace.clock" and "workspace.historyTickMs" (the automatic trigger's
// interval).
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "model/later_reply.h"
#include "model/presets.h"
#include "ui/workspace/preset_history.h"
#include "ui/workspace/preset_history_window.h"
#include "ui/workspace/workspace_clock.h"

#include <charconv>
#include <memory>

namespace kvn {

KVN_MODULE(88, workspace_history)

namespace {

// The version is written on the history's writer, in turn with the others;
// the call answers once it is (model/later_reply.h).
void presetSnapshot(workspace::PresetHistory& history, const FunctionCall& call)
{
    const std::string value = call.param("Value");
    // The callback holds a share of the reply, which keeps it alive after this function has
    // returned and until the save reports back.
    std::shared_ptr<LaterReply> reply = answerLater();
    // An empty Value gives the version the note "Function", so a version saved by a call without a
    // note can still be told apart.
    history.saveVersionInBackground(value.empty() ? QStringLiteral("Function") : QString::fromStdString(value), true,
                                    &history, [reply](const workspace::SavedVersion& saved) {
                                        // Failed is the one outcome that fails the call; any other
                                        // outcome counts as success, whether or not it wrote a new
                                        // version.
                                        if (saved.outcome == workspace::VersionSave::Failed)
                                            reply->fail("Unable to save " + saved.path.toStdString());
                                        else
                                            reply->succeed();
                                    });
}

// Takes a whole number of milliseconds above 0 and nothing after it: "250" sets 250, while
// "250ms", "0", "-5", an empty text and a number too large for int are answered with "bad
// interval" and leave the interval as it was.
std::string tickHook(workspace::PresetHistory& history, const std::string& arg)
{
    int ms = 0;
    const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), ms);
    if (error != std::errc() || end != arg.data() + arg.size() || ms <= 0)
        return "bad interval: " + arg;
    history.setTickInterval(ms);
    return "ok";
}

}  // namespace

void kvn_module_init_workspace_history(const ModuleContext& context)
{
    Engine* engine = context.engine;
    if (!engine)
        return;
    // The dialog's lambda captures the engine's store itself through this reference, not the local
    // name, so it stays usable after this function returns for as long as that store lives.
    Store& store = engine->store();
    // The function, the dialog and the tick hook share this one object by raw pointer, so it must
    // outlive their entries.
    auto* history = new workspace::PresetHistory(store, Presets::instance(), workspace::workspaceClock(), engine);
    if (context.functions)
        context.functions->add(
            "Preset", {{.name = "PresetSnapshot",
                        .help = "Save a version of the current production to the Preset History. Value = optional "
                                "note.",
                        .params = {FunctionParam::Value},
                        .run = [history](FunctionContext& call) { presetSnapshot(*history, call.call); }}});
    // One opener serves both the dialog name and the window-list entry, so the two cannot drift
    // apart.
    const auto open = [history, &store] { workspace::openPresetHistory(*history, store); };
    context.dialogs.add({"presetHistory", open});
    context.windows.add({QStringLiteral("Preset History\u2026"), open, QStringLiteral("Workspace")});
    // The hook acts on the clock the history was given above, so a time fixed here also governs
    // the history.
    context.testHooks.add(
        {"workspace.clock", [](const std::string& arg) { return workspace::clockHook(workspace::workspaceClock(), arg); }});
    context.testHooks.add(
        {"workspace.historyTickMs", [history](const std::string& arg) { return tickHook(*history, arg); }});
}

}  // namespace kvn
