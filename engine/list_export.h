#pragma once
// An input's list as an M3U play list in the list export folder.
#include <QString>
#include <string>

namespace kvn {

struct Caller;
struct InputState;
class Store;

// The documents folder + "/Kavren": the only folder lists are exported to.
QString listExportFolder();

// Writes "#EXTM3U" and the paths of the enabled items, one a line, to
// `fileName` in the export folder (the input's title + ".m3u" when empty;
// characters a file name cannot hold become "_"), replacing the file at
// once when the whole text is written. Returns the path written. Throws
// ApiError: "Not a List input", "Not a file name in the list export folder:
// <name>" for a name with "/", "\", ":", control characters or only dots,
// "Unable to write <path>" (control characters of a name shown as \xNN).
// The folder is held and judged as `caller` (app/write_judge.h), the file
// written beneath it.
QString exportListM3u(const Store& store, const Caller& caller, const InputState& input, const std::string& fileName);

}  // namespace kvn
