// Module "workspace_templates": the Placeholder input's source and its Add
// Input page, "Replace Source…" on placeholder cards, the function
// "QuickSetup", and the Quick Setup window (dialog "quickSetup" and its
// window-list entry).
#include "app/input_pages.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/input_menu_registry.h"
#include "sources/source.h"
#include "sources/source_registry.h"
#include "ui/workspace/placeholder_input.h"
#include "ui/workspace/production_templates.h"
#include "ui/workspace/quick_setup_window.h"
#include "ui/workspace/replace_source.h"

namespace kvn {

KVN_MODULE(89, workspace_templates)

void kvn_module_init_workspace_templates(const ModuleContext& context)
{
    // The placeholder source and its page are registered before the engine is checked, since
    // neither registration needs one.
    if (context.sources)
        context.sources->add(kPlaceholderType, makePlaceholderSource);
    context.inputPages.add({QStringLiteral("Placeholder"), QStringLiteral("grid"), placeholderPage, false, {}});
    Engine* engine = context.engine;
    if (!engine)
        return;
    // The pointer is copied out of the context so that the menu action holds it by value and does
    // not refer to the context after this function returns. It is not checked here and may be null
    // when it reaches openReplaceDialog.
    const NetworkSourceLists* networkLists = context.sourceLists;
    // The appliesTo test limits the item to inputs of the placeholder type, and inCardMenu is
    // switched off for it.
    if (context.inputMenus)
        context.inputMenus->add({.title = QStringLiteral("Replace Source\u2026"),
                                 .appliesTo = [](const InputState& input) { return input.type == kPlaceholderType; },
                                 .action = [engine, networkLists](const std::string& key) {
                                     openReplaceDialog(*engine, networkLists, key);
                                 },
                                 .buildMenu = {},
                                 .inCardMenu = false});
    // Copied out for the same reason, and likewise handed on unchecked to both users below.
    const SourceRegistry* sources = context.sources;
    // The function builds with the engine of its call, while the window opened below uses the
    // engine captured here.
    if (context.functions)
        context.functions->add(
            "Workspace",
            {{.name = "QuickSetup",
              .help = "Build a production template. Value = template name (e.g. \"Podcast \u2014 2 Hosts\", Interview, "
                      "Webinar / Presentation, Gaming Stream, Panel Discussion, Sports, Worship, News).",
              .params = {FunctionParam::Value},
              .run = [sources](FunctionContext& call) { handleQuickSetup(call.engine, sources, call.call); }}});
    // Shared by the dialog and the window-list entry.
    const auto open = [engine, sources] { openQuickSetup(*engine, sources); };
    context.dialogs.add({"quickSetup", open});
    context.windows.add({QStringLiteral("Quick Setup\u2026"), open, QStringLiteral("Workspace")});
}

}  // namespace kvn
