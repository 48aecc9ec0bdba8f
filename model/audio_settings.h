#pragma once
// The machine's audio options (mixer display, defaults of new inputs,
// recording formats) and which playback device each mix plays on.
#include "model/audio_bus_id.h"
#include "model/json.h"

#include <string>

namespace kvn {

struct VoiceSettings {
    bool enabled = false;
    std::string source = "SystemMicrophone";
    double confidence = 90.0;  // percent

    bool operator==(const VoiceSettings&) const = default;
};
KVN_DECLARE_RECORD(VoiceSettings);

struct AudioSettings {
    bool autoMix = true;
    bool showMasterMeter = true;
    bool showMeterNextToInputs = true;
    bool hideMixersByCategory = false;
    bool disableScroll = false;
    bool ftbIncludesAudio = true;
    bool notificationSounds = false;
    double defaultDelay = 0.0;  // ms, of new inputs
    std::string gapHandling = "Drop";
    bool soloPfl = false;
    bool metersPreFader = false;
    VoiceSettings voice;
    int sampleRate = 48000;
    std::string bitRate = "16 Bit PCM";
    std::string recordingAudio = "Kavren Audio";
    std::string format = "48000 Hz 16 Bit 2 Channels";

    bool operator==(const AudioSettings&) const = default;
};
KVN_DECLARE_RECORD(AudioSettings);

struct AudioOut {
    std::string device = "None";  // "default", "None", "Enabled" or a device name
    std::string channels = "1 + 2";
    bool virtualDevice = false;
    std::string virtualCable;

    bool operator==(const AudioOut&) const = default;
};
KVN_DECLARE_RECORD(AudioOut);

// Whether this output makes its bus active (beside inputs routed to it).
bool makesBusActive(const AudioOut& out);

// The outputs of buses "A" to "G", written as members named by the letters.
struct AudioOutBuses {
    AudioOut A, B, C, D, E, F, G;

    AudioOut& bus(int index);  // 0 "A" to 6 "G", clamped
    const AudioOut& bus(int index) const;
    bool operator==(const AudioOutBuses&) const = default;
};
KVN_DECLARE_RECORD(AudioOutBuses);

struct AudioOutputs {
    AudioOutputs();  // master and headphones on the system's "default" device

    AudioOut master;
    AudioOut headphones;
    AudioOutBuses buses;
    std::string defaultBus = "Master";  // or "A" to "G"
    bool showAllBusButtons = false;
    bool virtualInputs = true;

    AudioOut& output(AudioBusId id);  // the master's or a bus's
    const AudioOut& output(AudioBusId id) const;

    bool operator==(const AudioOutputs&) const = default;
};
KVN_DECLARE_RECORD(AudioOutputs);

}  // namespace kvn
