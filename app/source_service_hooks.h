#pragma once
// The title editor and the Video Delay's clip saver, reached by the Input
// Settings window without including them. Each is filled by the module that
// owns it, from its init on the GUI thread; callers go through these
// functions.
#include <functional>
#include <string>

namespace kvn {

// Shows the Title Editor of the input (one per input) when the input has a
// title record. Until an editor is installed it shows the notice "Title
// Editor: coming in the next build".
void openTitleEditor(const std::string& inputKey);
void setTitleEditorOpener(std::function<void(const std::string& inputKey)> hook);

// Whether a clip save of the Video Delay input runs; false while no saver
// is installed.
bool isVideoDelaySaving(const std::string& inputKey);
void setVideoDelaySavingProbe(std::function<bool(const std::string& inputKey)> hook);

}  // namespace kvn
