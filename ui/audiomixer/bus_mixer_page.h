#pragma once
// Where an input's sound goes, from its Audio Settings window: the Bus
// Mixer page (send level and routing to the master and each bus, through
// "SetVolumeBusMixer" and "AudioBus") and the headphones row of the bottom
// strip. Both follow the store's changes. GUI thread.
#include <string>

class QWidget;

namespace kvn {

class Engine;
class Store;
struct AppSettings;

// Whether the Bus Mixer offers the master or bus of `letter` ('M', 'A' …
// 'G'): the master always, a bus whose output device is neither empty nor
// "None".
bool busMixerEnabled(const AppSettings& settings, char letter);
// Runs "SetVolumeBusMixer" with "<letter>,<volume with one decimal>".
void setBusSendVolume(Engine& engine, const std::string& inputKey, char letter, double volume);

QWidget* buildBusMixerPage(Engine& engine, const std::string& inputKey);
QWidget* buildHeadphonesRow(Engine& engine, const std::string& inputKey);

}  // namespace kvn
