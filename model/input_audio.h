#pragma once
#include "model/audio_processing.h"
#include "model/eq_settings.h"
#include "model/json.h"

#include <map>
#include <string>
#include <vector>

namespace kvn {

// The audio strip of one input ("audio" of an input). Levels 0..100 are
// fader values applied as (v/100)^4; gains in dB, times in ms.
struct InputAudio {
    double volume = 100.0;
    double balance = 0.0;  // -1 left .. +1 right
    bool muted = false;
    bool solo = false;
    BusRouting buses;
    double gainDb = 0.0;
    double gainChannel1 = 0.0;
    double gainChannel2 = 0.0;
    bool autoMix = true;  // the sound follows the picture
    double delayMs = 0.0;
    EqSettings eq;
    CompressorSettings compressor;
    GateSettings gate;
    bool agc = false;
    bool headphones = true;
    double headphonesVolume = 100.0;
    std::string channelMode = "All";  // All, SeparateMono, Left, Right
    double volumeChannel1 = 100.0;
    double volumeChannel2 = 100.0;
    bool pad20 = false;
    bool visibleInMixer = true;
    bool soloPfl = false;
    bool stripCollapsed = false;
    std::vector<PluginSlot> plugins;
    std::vector<double> channelMixer;          // one level per source channel; missing: 100
    std::vector<std::vector<double>> matrix;   // 18 output rows of per-source gains; < 2 rows: none
    std::string matrixPreset = "Default";
    std::map<std::string, double> busVolume;   // send level per bus letter; missing: 100
    double denoise = 0.0;
    double dereverb = 0.0;

    bool operator==(const InputAudio&) const = default;
};
KVN_DECLARE_RECORD(InputAudio);

}  // namespace kvn
