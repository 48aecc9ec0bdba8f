#pragma once
// Where a relative media path points. A path is relative to the folder it
// was written in: a preset's paths to the preset's folder, a path given to
// a function to the program's working folder. Anchoring it when it arrives
// keeps it naming the same file whichever folder the show is saved to or
// opened from.
#include <QString>
#include <string>

namespace kvn {

// `path` made absolute against `folder` when it is a relative file path;
// empty paths, URLs ("scheme://"), drive-letter paths and bare names without
// a folder or an extension (a title template's id) as they are.
std::string anchoredMediaPath(const std::string& path, const QString& folder);

}  // namespace kvn
