// Module "workspace_layouts": the Multi-Box layout functions, the dialog
// "layouts", the window-list entry and the input-card menu item of the
// Multi-Box Layouts window. The two animated layer functions take over the
// steps of the catalogue's stand-ins of their names.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_list.h"
#include "sources/input_menu_registry.h"
#include "ui/workspace/layouts_window.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "ui/workspace/layout_functions.h"

namespace kvn {

KVN_MODULE(86, workspace_layouts)

namespace {

// Makes a step that hands its name to the one shared layout handler. The lambda keeps the bare
// pointer, not a copy of the text, so the name must be a string literal or live as long as the
// step.
FunctionStep step(const char* name)
{
    // The engine is taken from the call's context, not from the module's, which is why the
    // functions can be registered before the engine is checked below.
    return [name](FunctionContext& context) { workspace::handleLayoutFunction(context.engine, name, context.call); };
}

}  // namespace

void kvn_module_init_workspace_layouts(const ModuleContext& context)
{
    // This check comes first, so without a function registry the dialog, the window entry and the
    // menu item are left out as well.
    if (!context.functions)
        return;
    using P = FunctionParam;
    // The handler is given the string passed to step(), not the .name beside it, so renaming a
    // function means changing both.
    context.functions->add(
        "Layouts",
        {{.name = "LayoutApply",
          .help = "Arrange the layers of the Input (default: Preview) with a Multi-Box layout. Value = layout name "
                  "(e.g. Grid 2x2, Side by Side, PiP Bottom Right, 1 + 3 Bottom), Duration = morph time in ms.",
          .params = {P::Input, P::Value, P::Duration},
          .run = step("LayoutApply")},
         {.name = "LayoutNext",
          .help = "Switch the Input's layers to the next Multi-Box layout with room for all of them (animated, "
                  "Duration in ms, default 600).",
          .params = {P::Input, P::Duration},
          .run = step("LayoutNext")},
         {.name = "LayoutPrevious",
          .help = "Switch the Input's layers to the previous Multi-Box layout (animated, Duration in ms, default "
                  "600).",
          .params = {P::Input, P::Duration},
          .run = step("LayoutPrevious")},
         {.name = "LayoutSwap",
          .help = "Swap the places of two layers of the Input with an animation. Value = layer numbers \"1,2\", "
                  "Duration in ms (default 500).",
          .params = {P::Input, P::Value, P::Duration},
          .run = step("LayoutSwap")},
         {.name = "LayoutCreate",
          .help = "Create a new input showing other inputs with a Multi-Box layout. Value = \"layout "
                  "name|input,input,...\" (inputs by number, name or key).",
          .params = {P::Value},
          .run = step("LayoutCreate")}});
    // These two go into the "Input" group, unlike the ones above, and use the same handler. They
    // bring no help text and declare no Duration parameter.
    context.functions->add("Input", {{.name = "SwapLayerAnimated",
                                      .params = {P::Input, P::Value},
                                      .run = step("SwapLayerAnimated")},
                                     {.name = "SetLayerAnimated",
                                      .params = {P::Input, P::Value},
                                      .run = step("SetLayerAnimated")}});
    // The functions added so far stay registered without an engine; what follows captures the
    // engine pointer and needs it.
    Engine* engine = context.engine;
    if (!engine)
        return;
    // The empty key opens the window for no particular input, whereas the card's menu item below
    // passes the key of the input it was chosen on.
    const auto open = [engine] { workspace::openLayoutsWindow(*engine, {}); };
    context.dialogs.add({"layouts", open});
    context.windows.add({QStringLiteral("Multi-Box Layouts\u2026"), open, QStringLiteral("Workspace")});
    // The input menus are optional, and the dialog and window entry above do not depend on them.
    if (context.inputMenus)
        context.inputMenus->add({.title = QStringLiteral("Multi-Box Layout\u2026"),
                                 .action = [engine](const std::string& key) { workspace::openLayoutsWindow(*engine, key); },
                                 .buildMenu = {}});
}

}  // namespace kvn
