#pragma once
// The item lists of the Audio Outputs page, over a list of playback devices:
// the channel texts, one output's device items and the virtual-cable items.
#include "audio/audio_device_info.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kvn {

using OutputItems = std::vector<std::pair<QString, QString>>;  // (stored value, shown text)

// "1 + 2" … "31 + 32", then "1" … "32".
QStringList outputChannelTexts();

// "default", "None", "Enabled", then every device (" (N ch)" from 3
// channels on). Buses read "Enabled" as internal routing.
OutputItems outputDeviceItems(const std::vector<AudioDeviceInfo>& devices, bool bus);

// "No virtual cable" (empty value), the devices whose names look like a
// virtual cable, then the others, each in list order.
OutputItems virtualCableItems(const std::vector<AudioDeviceInfo>& devices);

}  // namespace kvn
