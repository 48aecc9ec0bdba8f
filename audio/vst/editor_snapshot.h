#pragma once
// VstSnapshotEditor's picture of an editor window: the screen's pixels under
// the window's frame, saved as an image file (format from the suffix). The
// path a caller names lies below "<data>/vst" (relative paths are taken
// from there; one that leaves it is refused): remote callers name it.
// GUI thread.
#include <string>

class QWidget;

namespace kvn::vst {

// The line VstSnapshotEditor prints: "editor snapshot ok|failed <path>
// geometry x,y,w,h".
std::string snapshotEditor(QWidget& window, const std::string& path);

// The file a requested path names below `folder`; empty when it leaves it.
std::string snapshotPath(const std::string& folder, const std::string& requested);

}  // namespace kvn::vst
