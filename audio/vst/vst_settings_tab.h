#pragma once
// The Settings window's "VST Plugins" page: the user's plug-in folders (Add
// Folder, Remove, Rescan and the scan's status), the installed plug-ins of
// the last scan and the modules that failed to scan. It follows the
// manager's scans and the settings by itself. GUI thread.
class QWidget;

namespace kvn {

// A new page without parent (the Settings window takes it).
QWidget* createVstTab();

}  // namespace kvn
