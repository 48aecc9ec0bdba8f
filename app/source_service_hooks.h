#pragma once
// The Video Delay's clip saver, reached by the Input Settings window without
// including it. The module that owns it fills it from its init on the GUI
// thread; callers go through these functions. (The Title Editor's hook is
// app/title_editor_hooks.h.)
#include <functional>
#include <string>

namespace kvn {

// Whether a clip save of the Video Delay input runs; false while no saver
// is installed.
bool isVideoDelaySaving(const std::string& inputKey);
void setVideoDelaySavingProbe(std::function<bool(const std::string& inputKey)> hook);

}  // namespace kvn
