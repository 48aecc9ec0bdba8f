#pragma once
// The OSC server's user interface: the Settings page "OSC", the status
// line's indicator and the OSC Monitor window. GUI thread.
class QWidget;

namespace kvn {

struct ModuleContext;

// Registers the settings tab, the dialog "oscMonitor" and the indicator's
// factory. Once.
void initOscUi(const ModuleContext& context);
// The page: a working copy of the stored OSC settings, read when it is built.
QWidget* buildOscSettingsPage();
// After the Settings window's OK: stores the working copy, only while the
// page built last still exists (an unopened tab leaves the settings alone).
void applyOscSettingsPage();
// Opens the OSC Monitor, or raises the one that is open.
void openOscMonitor();

}  // namespace kvn
