#pragma once
// Where the master's or a bus's sound goes, in the bottom strip of its Audio
// Settings window: the playback device, a test signal in place of the mix,
// and the colour of the strip's title in the Audio Mixer (the master's block
// also carries the headphones). Devices are machine settings; test signals go
// through "AudioTestTone"; the colour is a structural patch. GUI thread.
#include "audio/audio_device_info.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace kvn {

class Engine;
class Store;
struct AppSettings;
struct AudioOut;
struct ProductionState;

using BoundOutput = std::function<AudioOut&(AppSettings&)>;

// "Default Playback Device", "None", "Enabled (no device)", then `devices`;
// follows the bound record's device on every settings change and stores the
// chosen item's data on activation.
QComboBox* makeDeviceCombo(Store& store, const std::vector<AudioDeviceInfo>& devices, BoundOutput bound,
                           const QString& objectName);
// Selects the item of `device`, adding "<device> (not connected)" once when
// no item holds it. Emits nothing.
void refreshDeviceCombo(QComboBox* combo, const std::string& device);

// The test signal of an output: 'M' the master, 'A' … 'G' a bus, 'H' the
// headphones.
QComboBox* makeTestSignalCombo(Engine& engine, char target, const QString& objectName);
// The output's current signal index selected, and the warning look while on.
void refreshTestSignalCombo(QComboBox* combo, int signal);
int currentTestSignal(const ProductionState& show, char target);
// Runs "AudioTestTone" with "<target>,<Off|Tone|LeftRight|Pink|Beep>".
void sendTestSignal(Engine& engine, char target, int index);

// The menu of the "Colour" button: the default, six category colours (named
// by the show's categoryNames where the list is long enough), "Other…".
void showColourMenu(Store& store, const std::string& stripKey, QWidget* button);
// The colour dialog "Strip Colour"; a chosen colour is stored as "#RRGGBB".
void pickStripColour(Store& store, const std::string& stripKey, QWidget* button);
void setStripColour(Store& store, const std::string& stripKey, const std::string& colour);

// The block "busOutputs" of the master ("master") or a bus ("bus:A" …).
QWidget* buildOutputBlock(Engine& engine, const std::string& stripKey, const std::vector<AudioDeviceInfo>& devices);

}  // namespace kvn
