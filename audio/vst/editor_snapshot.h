#pragma once
// VstSnapshotEditor's picture of an editor window: the screen's pixels under
// the window's frame, saved as an image file (format from the suffix). The
// path a caller names lies below "<data>/vst" (relative paths are taken
// from there; one that leaves it is refused). The data folder is private:
// callers from another computer or account write none (app/call_gate.h).
// GUI thread.
#include <QString>
#include <string>

class QWidget;

namespace kvn::vst {

// The line VstSnapshotEditor prints: "editor snapshot ok|failed <path>
// geometry x,y,w,h".
std::string snapshotEditor(QWidget& window, const std::string& path);
// Where the editor pictures go: the data folder's "vst".
QString editorSnapshotFolder();

// The file a requested path names below `folder`; empty when it leaves it.
std::string snapshotPath(const std::string& folder, const std::string& requested);

}  // namespace kvn::vst
