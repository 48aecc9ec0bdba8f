#pragma once
// Qt's own settings files (QSettings: recent files, window layouts, the
// updater's notes: "app.ini", "layout.ini", "Kavren.conf", …), which Qt
// reads on the GUI thread at their first use with an open that waits for a
// pipe's writer for good, and their lock files, which Qt reads the same
// way when a save finds one there.
#include <QStringList>

namespace kvn {

// Moves aside (to "<name>.bad") each of this program's Qt settings files
// and their lock files in the user's config folder that is no plain file
// (a pipe, a device, a folder), with a log line each; the names it moved.
// GUI thread, at start-up, before any QSettings is made.
QStringList setAsideQtSettingsThatAreNoFiles();

}  // namespace kvn
