#pragma once
// The MultiCorder's pure rules: which selected names are outputs, what each
// file records and is called, the audio source of a file and the audio
// buses worth a file of their own.
#include "model/audio_bus_id.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct InputState;
struct MultiCorderSettings;

struct MultiCorderSource {
    bool isOutput = false;
    std::string viewSource;  // "Output 1" … "Output 8"; empty for an input
    std::string display;     // file name stem and take name
    std::string source;      // the entry's source text
    std::string key;         // the input's key, or the name as selected for an output
    bool programme = false;  // records Output 1
};

// "Output" and "Output" + 1-8 (spaces allowed before the digit) are outputs;
// every other name is an input by number, title or key (`find`), and an
// input that does not resolve gives nothing.
std::optional<MultiCorderSource>
classifyMultiCorderName(const std::string& name, const std::function<const InputState*(const std::string&)>& find);

// The audio source of a file by the setting `audio`: "None" none, "Input"
// the master for outputs and the input's own channels for inputs, any
// other text that text.
std::string multiCorderAudioSource(const std::string& audio, const MultiCorderSource& source);

struct MultiCorderBus {
    std::string tap;      // "Master", "BusA" …
    std::string display;  // "Master", "Bus A" …
};
// Whether some input sends its sound to `bus` (A to G; never the master).
bool anyInputOnBus(const std::vector<InputState>& inputs, AudioBusId bus);
// The master, then each bus A-G that some input uses.
std::vector<MultiCorderBus> multiCorderBuses(const std::vector<InputState>& inputs);

// The codec text the session list shows for a MultiCorder file.
std::string multiCorderCodecLabel(const MultiCorderSettings& settings);

}  // namespace kvn
