#pragma once
#include <QString>

namespace kvn {

// The data folder: the --user-data override, else "$APPDATA/Kavren", else the
// XDG data location + "/Kavren". Created (with parents) on every call.
QString dataFolder();
// Sets the --user-data override; called once at start-up, before the store loads.
void setDataFolderOverride(const QString& folder);

// The user's writable Documents folder.
QString documentsFolder();

// "<application folder>/resources" when it holds "web/", else the source tree's
// resources folder (development runs and tests).
QString resourcesFolder();

}  // namespace kvn
