#pragma once
// Where VST3 modules are looked for and how they are found there. The
// standard folders of Linux are "$HOME/.vst3", "/usr/lib/vst3" and
// "/usr/local/lib/vst3"; the environment variable KVN_VST3_PATH (folders
// separated by ":") replaces them when set and not empty.
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {
struct AppSettings;
}

namespace kvn::vst {

// Any thread.
std::vector<std::string> searchFolders();

// Scan worker. Module paths under the folders, in folder order and then by
// name: every entry whose suffix is "vst3" in any letter case, file or
// bundle folder, at most nine levels below its folder; a module folder is
// not walked into, hidden entries are skipped, a folder reached again
// through a link to one of its parents is not walked a second time, and a
// path met twice is listed once. Paths are absolute and cleaned.
std::vector<std::string> findModules(const std::vector<std::string>& folders);

// Scan worker. Seconds since the epoch of the path's modification; for a
// bundle the latest of that and the first 200 files under its "Contents".
std::int64_t moduleMtime(const std::string& path);

// GUI thread, inside a settings patch: appends the folder to the user's
// plug-in folders unless the list holds exactly that text.
void addPluginFolder(const std::string& folder, AppSettings& settings);

}  // namespace kvn::vst
