#pragma once
// The machine-wide SDI data settings as one widget, placed at the end of
// the Settings window's DeckLink page and as the whole of SDI Data Out:
// every control writes its one key at once (a fresh settings snapshot with
// that key, through applySettings), every action runs its named function
// as a remote caller would and says how it went on the line beside its
// row's buttons, and two labels show the live output timecode and the
// running outputs (200 ms). No OK, no Cancel. GUI thread.
class QComboBox;
class QTableWidget;
class QWidget;

namespace kvn::sdiui {

// A new, parentless section; several may be open at once. The DeckLink
// settings page gets it through kvn::sdiui::settingsSection (app/sdi_ui_hooks.h).
QWidget* makeSettingsSection();
// The timecode input choices and the camera table from the show's inputs;
// writes nothing to the settings.
void refreshInputLists(QComboBox* inputs, QComboBox* source, QTableWidget* cameras);

}  // namespace kvn::sdiui
