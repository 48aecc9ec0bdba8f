#pragma once
// The module "generators": the generated input kinds (test signals, clocks, QR codes, the Audio Visualizer and the Audio Monitor)
// plug into the program through the registries of its context.
namespace kvn {
struct ModuleContext;
}

namespace kvn::gen {

// The module's init: each kind's registration, in the order of their Add
// Input entries, settings tabs, menu items and functions. GUI thread, once.
void registerAll(const ModuleContext& context);

}  // namespace kvn::gen
