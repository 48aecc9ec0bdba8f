#pragma once
#include "model/audio_bus_id.h"
#include "model/audio_processing.h"
#include "model/eq_settings.h"
#include "model/input_audio.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class AudioPlugin;
class AudioRing;
struct StripMeters;

// The next value of the process-wide configuration counter: 1, 2, ...
// Any thread.
std::int64_t nextMixSerial();

// Everything the mix thread does: which inputs are mixed with which settings,
// and how the master, buses A to G and headphones are set. The production
// engine fills one completely on the GUI thread and hands it over with
// AudioEngine::setConfig; from then on it is never changed (only the
// plug-ins' atomic `enabled` flags may move).
struct MixConfig {
    static constexpr int kBuses = int(kMixBuses.size());  // by AudioBusId::mixIndex: the master, then A to G

    struct Strip {
        std::string name;                  // the input's key
        std::shared_ptr<AudioRing> ring;   // null: silence
        InputAudio audio;
        bool live = false;                 // devices, streams, calls: adaptive buffering
        std::shared_ptr<StripMeters> meters;  // null: nothing metered
        std::vector<std::shared_ptr<AudioPlugin>> plugins;  // chain order; null entries are skipped
    };

    struct Bus {
        double gainDb = 0.0;  // after the chain, not clamped
        bool agc = false;
        EqSettings eq;
        CompressorSettings compressor;
        GateSettings gate;
        std::vector<PluginSlot> pluginSlots;  // the stored chain; the mixer runs `plugins`
        double volume = 100.0;                // fader 0..100
        bool muted = false;
        bool solo = false;          // heard on the listen bus
        bool sendToMaster = false;  // buses A to G
        bool used = false;          // anything routed or an output configured; the master always counts as used
        int testSignal = 0;         // 0 off, 1 to 4
        double delayMs = 0.0;       // output delay, 0..2000
        std::shared_ptr<StripMeters> meters;
        std::vector<std::shared_ptr<AudioPlugin>> plugins;
    };

    MixConfig();

    std::vector<Strip> strips;  // input order
    std::array<Bus, kBuses> buses;
    double headphonesVolume = 100.0;
    double masterFade = 1.0;
    bool headphonesMuted = false;
    int headphonesTestSignal = 0;
    bool soloIsPfl = false;
    // Equaliser, gate, compressor and delay settings are reloaded when this
    // changes. A configuration gets a fresh one when it is made; a copy keeps
    // it, so a copy that is then changed needs `serial = nextMixSerial()`.
    std::int64_t serial;
};

}  // namespace kvn
