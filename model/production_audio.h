#pragma once
#include "model/audio_bus_id.h"
#include "model/audio_processing.h"
#include "model/json.h"

#include <map>
#include <string>

namespace kvn {

// The mixer settings of the master or of one bus.
struct AudioBus {
    double volume = 100.0;  // fader 0..100
    bool muted = false;
    bool solo = false;
    bool sendToMaster = false;
    std::string name;
    bool collapsed = false;
    std::string colour;  // strip title colour; empty: the default green
    double delayMs = 0.0;

    // Run time, never saved.
    int testTone = 0;  // 0 off, 1 tone, 2 left-right, 3 pink noise, 4 beep

    bool operator==(const AudioBus&) const = default;
};
KVN_DECLARE_RECORD(AudioBus);

// The seven buses, named by their letters.
struct AudioBuses {
    AudioBus A, B, C, D, E, F, G;

    AudioBus& bus(int index);  // 0 "A" to 6 "G", clamped
    const AudioBus& bus(int index) const;

    bool operator==(const AudioBuses&) const = default;
};
KVN_DECLARE_RECORD(AudioBuses);

// The show's mix outside the input strips ("audio" of the show).
struct ProductionAudio {
    AudioBus master;
    AudioBuses buses;
    double headphonesVolume = 100.0;
    bool showBuses = false;  // carried only
    std::map<std::string, AudioFx> fx;  // by AudioBusId::stripKey: "master", "bus:A" ... "bus:G"
    bool headphonesMuted = false;

    int headphonesTone = 0;  // run time, never saved; values as AudioBus::testTone

    AudioBus& bus(AudioBusId id);  // the master or a bus
    const AudioBus& bus(AudioBusId id) const;

    bool operator==(const ProductionAudio&) const = default;
};
KVN_DECLARE_RECORD(ProductionAudio);

}  // namespace kvn
