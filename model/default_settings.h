#pragma once
// The machine settings of a first start and the small defaults around them.
// The repair of loaded settings is AppSettings::normalize.
#include "model/app_settings.h"

#include <string>

namespace kvn {

// `documentsFolder` + "/KavrenStorage": where recordings go by default.
std::string storageFolder(const std::string& documentsFolder);

// The settings of a machine without a settings file.
AppSettings defaultSettings(const std::string& documentsFolder);

// Layout 0 with eight "Input" slots showing inputs "1" to "8".
MultiViewConfig defaultMultiView();

// A recorder at its defaults, `enabled` as given.
RecorderSettings recorderSettings(bool enabled);

// The ten-entry Arduino pin table of a new machine; pins run from 0 (none)
// to kArduinoPinCount - 1.
std::vector<ArduinoTally> defaultArduinoTable();
inline constexpr int kArduinoPinCount = 70;

// The name of the streamingProfiles row that `quality` matches (codec, size,
// bit rates and profile), else a name spelled from its values.
std::string qualityName(const StreamingQualitySettings& quality);

}  // namespace kvn
