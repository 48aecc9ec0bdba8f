#pragma once
// The Production Clocks window (dialog "productionClocks"): whether the
// clocks show after the T-bar and at what size, and per clock its editor,
// a live view and "Create Input". It keeps no copy of the settings. At most
// one exists. GUI thread.
class QWidget;

namespace kvn {
class Engine;
}

namespace kvn::showctl {

// Raises the open window, else builds it over the process engine.
void openProductionClocks();
// Builds and shows the window over `engine` (its store and clock inputs).
QWidget* buildProductionClocks(Engine& engine);

}  // namespace kvn::showctl
