#pragma once
// The Audio Settings window of one mixer strip, reached by other windows and
// the test harness without including it. The audio mixer module installs the
// opener from its init on the GUI thread; callers go through openAudioSettings.
#include <functional>
#include <string>

namespace kvn {

// Opens, or raises, the Audio Settings window of the strip named by
// `stripKey`: an input's key, "master", or "bus:" and a letter A to G. Until
// the window is installed it shows "Audio Settings: coming in the next build".
// GUI thread.
void openAudioSettings(const std::string& stripKey);
void setAudioSettingsOpener(std::function<void(const std::string& stripKey)> opener);

}  // namespace kvn
