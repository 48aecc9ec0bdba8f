#pragma once
// The Zoom items of every Zoom input's menu: joining and leaving, self
// mute, and "Meeting Settings", which edits the set-up all Zoom inputs
// share. GUI thread.
#include <string>

class QMenu;

namespace kvn {
struct ModuleContext;
}

namespace kvn::zoom {

// Adds the items to the context's input menus, the "Zoom" tab to the input
// settings and the Zoom kind to the Add Input dialog (the module's init).
void registerUi(const ModuleContext& context);

// Fills "Meeting Settings" for one Zoom input. Toggles take their new value
// from the set-up as it was when the menu was built; everything else is
// read again at the click.
void buildMeetingSettingsMenu(QMenu* menu, const std::string& inputKey);

}  // namespace kvn::zoom
