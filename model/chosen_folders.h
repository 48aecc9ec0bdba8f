#pragma once
// Where a folder that a file or a peer names may be made and written: inside
// the data folder, the recording folder, or a folder the user chose in this
// program's own windows (a folder field, a folder dialog), which is kept in
// the settings' ext "chosenFolders". A preset that names "/etc" gets none of
// them. And the system folders, which no reader of a preset's paths enters
// unless the preset itself lies there.
#include <QString>

namespace kvn {

struct AppSettings;
class Store;

// Remembers `folder` (made absolute and clean) as chosen by the user; the
// 64 latest are kept. GUI thread.
void chooseFolder(Store& store, const QString& folder);

// Whether `folder` (made absolute and clean) lies in the data folder, the
// recording folder or a chosen folder, or is one of them.
bool folderAllowed(const AppSettings& settings, const QString& folder);

// Whether an absolute path lies in a folder of the system ("/etc", "/proc",
// "/sys", "/dev", "/boot", "/root", "/usr", "/bin", "/sbin", "/lib",
// "/lib64", "/var"), or is one, links followed.
bool inSystemFolder(const QString& absolutePath);

}  // namespace kvn
