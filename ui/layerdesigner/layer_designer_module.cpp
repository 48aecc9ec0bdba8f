/*
 * Connects the designer window to the rest of the program through a named dialog, an input card
 * menu item and the opener hook, all of which end in openDesigner. The menu and the hook are given
 * an input key, while the dialog picks one with layerDesignerInput each time it opens.
 */
#include "ui/layerdesigner/layer_designer.h"

#include "app/input_select_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "ui/layerdesigner/designer_window.h"

#include <algorithm>

namespace kvn {

namespace {

bool hasLayerInput(const InputState& input)
{
    return std::any_of(input.layers.begin(), input.layers.end(),
                       [](const LayerState& layer) { return layer.input.has_value(); });
}

}  // namespace

std::optional<std::string> layerDesignerInput(const ProductionState& show)
{
    // Gives the end iterator for a key that no input has, so callers compare before they
    // dereference.
    const auto keyed = [&](const std::string& key) {
        return std::find_if(show.inputs.begin(), show.inputs.end(), [&](const InputState& in) { return in.key == key; });
    };
    if (show.preview) {
        const auto preview = keyed(*show.preview);
        if (preview != show.inputs.end() && hasLayerInput(*preview))
            return preview->key;
    }
    for (const InputState& input : show.inputs)
        if (hasLayerInput(input))
            return input.key;
    // Reached when no input has a layer that names an input. The lookup keeps a preview key
    // without an input from being returned.
    if (show.preview && keyed(*show.preview) != show.inputs.end())
        return show.preview;
    return std::nullopt;
}

bool registerLayerDesigner(const ModuleContext& context)
{
    // The callbacks copy this pointer and do not hold on to `context`, so the engine has to
    // outlive them.
    Engine* engine = context.engine;
    if (!engine)
        return false;
    context.dialogs.add({"layerDesigner", [engine] {
                             if (const auto key = layerDesignerInput(engine->store().state))
                                 openDesigner(*engine, *key);
                         }});
    // The menu registry is optional; without it the dialog and the hook are still installed.
    if (context.inputMenus)
        context.inputMenus->add({.title = QStringLiteral("Layer Designer…"),
                                 .action = [engine](const std::string& key) { openDesigner(*engine, key); }});
    setDesignerOpener([engine](const std::string& key) { openDesigner(*engine, key); });
    return true;
}

KVN_MODULE(82, layerdesigner)

void kvn_module_init_layerdesigner(const ModuleContext& context) { registerLayerDesigner(context); }

}  // namespace kvn
