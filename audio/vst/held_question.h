#pragma once
// The question at start after the program ended while plug-ins ran: they
// are held (bypassed, marked on their strips) until the user runs them
// again. Asked without waiting (the show runs meanwhile). GUI thread.
namespace kvn::vst {

class PluginManager;

void askAboutHeldPlugins(PluginManager& manager);

}  // namespace kvn::vst
