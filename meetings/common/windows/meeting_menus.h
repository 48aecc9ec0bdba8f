#pragma once
// A meeting module in the user interface: the eleven items of its inputs'
// context menus (built afresh when a menu opens, so every check mark is the
// store's and the service's of that moment), its Add Input page, its input
// settings tab, the Manager in the window list and the two named dialogs.
// GUI thread.
#include <string>

class QMenu;

namespace kvn {
struct ModuleContext;
}

namespace kvn::meeting {

struct ModuleUi;

// Registers everything, in that order; once, from the module's init.
void registerUi(ModuleUi& ui, const ModuleContext& context);

// The submenus, for the input with `inputKey`.
void meetingSettingsMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey);  // "Meeting Settings"
void participantMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey);      // "Participant Source"
void videoTypeMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey);        // "Video Type"
void resolutionMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey);       // "Participant Resolution"
void audioMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey);            // "Audio Source"

// A name from outside as a menu shows it: "&" is no mnemonic.
QString menuText(const std::string& text);

}  // namespace kvn::meeting
