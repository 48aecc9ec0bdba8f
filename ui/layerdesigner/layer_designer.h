#pragma once
// Module "layerdesigner": the Layer Designer window (designer_window.h),
// reached through the named dialog "layerDesigner", the input card menu's
// "Layer Designer…" and kvn::openDesigner (app/input_select_hooks.h), which
// the Input Settings window's Layers tab calls.
#include <optional>
#include <string>

namespace kvn {

struct ModuleContext;
struct ProductionState;

// The input the "layerDesigner" dialog opens: the Preview input when one of
// its layers names an input; else the first such input in show order; else
// the Preview input; else none.
std::optional<std::string> layerDesignerInput(const ProductionState& show);

// Registers the dialog and the card menu item in `context` and installs the
// openDesigner hook; needs the context's engine. Returns true when it did.
bool registerLayerDesigner(const ModuleContext& context);

}  // namespace kvn
