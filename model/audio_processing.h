#pragma once
// The processing records shared by input strips and by the master and bus
// chains: routing flags, compressor, gate, plug-in slots and the chain itself.
#include "model/audio_bus_id.h"
#include "model/eq_settings.h"
#include "model/json.h"
#include "model/shared_text.h"

#include <string>
#include <vector>

namespace kvn {

// Where a strip is sent: the master ("M") and the buses "A" to "G".
struct BusRouting {
    bool M = true;
    bool A = false;
    bool B = false;
    bool C = false;
    bool D = false;
    bool E = false;
    bool F = false;
    bool G = false;

    bool& to(AudioBusId id);  // the flag of the master or a bus
    bool to(AudioBusId id) const;

    bool operator==(const BusRouting&) const = default;
};
KVN_DECLARE_RECORD(BusRouting);

struct CompressorSettings {
    bool enabled = false;
    double threshold = -10.0;  // dB
    double ratio = 1.0;        // n:1
    double knee = 6.0;         // dB
    double attack = 10.0;      // ms
    double release = 100.0;    // ms
    double makeup = 0.0;       // dB
    double lookahead = 0.0;    // ms
    double range = 60.0;       // largest reduction, dB
    double mix = 100.0;        // percent wet
    bool autoMakeup = false;
    std::string style = "Clean";  // Clean, Classic, Opto, Vocal, Bus, Punch

    bool operator==(const CompressorSettings&) const = default;
};
KVN_DECLARE_RECORD(CompressorSettings);

struct GateSettings {
    bool enabled = false;
    double threshold = -100.0;  // dB
    double range = 80.0;        // dB
    double attack = 1.0;        // ms
    double hold = 50.0;         // ms
    double release = 150.0;     // ms

    bool operator==(const GateSettings&) const = default;
};
KVN_DECLARE_RECORD(GateSettings);

// The longest state text a slot carries: the Base64 text of a plug-in state
// of 16 MiB (component and controller parts, 16 bytes of framing). A show
// holding a longer one is refused where it is read.
inline constexpr std::size_t kMostPluginStateBytes = std::size_t(16) << 20;
inline constexpr std::size_t kMostPluginStateText = (kMostPluginStateBytes + 16 + 2) / 3 * 4;

// One effect plug-in of a chain with its saved state.
struct PluginSlot {
    std::string id;  // fresh UUID when added; the host finds the running instance by it
    std::string path;
    std::string name;
    std::string uid;
    bool enabled = true;
    SharedText state;  // the host's state text; empty: the plug-in's initial state
    // Not saved: from a preset made elsewhere, so it loads only a module the
    // scan found inside the VST folders until the user allows it
    // (model/program_trust.h).
    bool held = false;

    bool operator==(const PluginSlot&) const = default;
};
KVN_DECLARE_RECORD(PluginSlot);

// The processing chain of the master or of one bus (entries of the show's
// audio "fx" map, by AudioBusId::stripKey: "master", "bus:A" ... "bus:G").
struct AudioFx {
    double gainDb = 0.0;
    bool agc = false;
    EqSettings eq;
    CompressorSettings compressor;
    GateSettings gate;
    std::vector<PluginSlot> plugins;

    bool operator==(const AudioFx&) const = default;
};
KVN_DECLARE_RECORD(AudioFx);

}  // namespace kvn
