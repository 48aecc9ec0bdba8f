#pragma once
// The audio engine's own state: what the mix thread keeps per strip and bus,
// and the prepared forms of a configuration and of the tap list that the
// callers' side builds so that the mix thread never allocates.
#include "audio/audio_engine.h"
#include "audio/audio_format.h"
#include "audio/auto_gain.h"
#include "audio/compressor.h"
#include "audio/denoiser.h"
#include "audio/equaliser.h"
#include "audio/gate.h"
#include "audio/input_buffering.h"
#include "audio/strip_delay.h"
#include "audio/tap_routes.h"
#include "audio/test_signal_generator.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct MixConfig;
class AudioDeviceOut;

using AudioBlock = std::array<float, kBlockFrames>;

inline constexpr int kMaxStripChannels = 64;  // channels from 64 on are read and dropped
inline constexpr int kMatrixOutputs = 18;      // 9 pairs: master, headphones, buses A to G

// The delay lines of one strip at one delay: line 0 for its main pair, then
// one per extra channel pair. Made on the callers' side; a strip whose delay
// changes takes a fresh set, which restarts from silence as a changed delay
// does.
struct StripDelays {
    StripDelays(double delayMs, int count);

    std::int64_t frames;
    std::vector<StripDelay> lines;
};

struct AudioEngine::PairState {
    EqProcessor eq;
    Gate gate;
    Compressor compressor;
    std::int64_t loadedSerial = 0;
    AudioBlock silence{};  // the right channel of an odd last pair
};

// One strip on the mix thread, sized when made for a ring of `ringChannels`
// channels (a strip never grows on the mix thread: a ring with more
// channels gets a fresh state).
struct AudioEngine::StripState {
    explicit StripState(int ringChannels);

    const int ringChannels;

    EqProcessor eq;
    Gate gate;
    Compressor compressor;
    AutoGain agc;
    Denoiser denoiser;
    std::shared_ptr<StripDelays> delays;  // null: no delay
    std::int64_t loadedSerial = 0;

    // Last block's values, which this block ramps from.
    float prevVolume = 0.0f;  // a new strip fades in over its first block
    float prevBalanceL = 1.0f;
    float prevBalanceR = 1.0f;
    std::array<float, 8> prevSend{};
    float prevHeadphones = 0.0f;

    AudioBlock left{}, right{};
    AudioBlock postLeft{}, postRight{};
    std::array<AudioBlock, kMatrixOutputs> matrixOut{};
    bool matrixActive = false;
    std::vector<float> readBuffer;         // ringChannels × 480, interleaved as read
    std::vector<AudioBlock> extraChannels;  // channels 3 and up (at most 62)
    int extraCount = 0;
    std::vector<std::unique_ptr<PairState>> pairStates;
    LiveBuffering buffering;

    // This block's values, read by the taps.
    float volume = 0.0f;  // fader gain with ducking
    std::array<float, 8> send{};
    float headphones = 0.0f;
};

struct AudioEngine::BusState {
    EqProcessor eq;
    Gate gate;
    Compressor compressor;
    AutoGain agc;
    std::int64_t loadedSerial = 0;
    float prevGain = 0.0f;  // a bus fades in over its first block
    AudioBlock rawLeft{}, rawRight{};
    AudioBlock workLeft{}, workRight{};
    AudioBlock delayedLeft{}, delayedRight{};
    const float* outLeft = workLeft.data();  // this block's output: the work or the delayed pair
    const float* outRight = workRight.data();
    TestSignalState testSignal;
};

// A configuration prepared for the mix thread: a state for every strip,
// taken over from the plan before when the strip was there, and the delay
// lines a changed delay needs.
struct PreparedMix {
    struct Entry {
        std::shared_ptr<AudioEngine::StripState> state;  // null for a second strip of the same name
        std::shared_ptr<StripDelays> delays;
    };

    // The entry of a strip by name, or null.
    const Entry* find(std::string_view name) const;

    std::shared_ptr<const MixConfig> config;
    std::vector<Entry> strips;  // parallel to config->strips
    std::shared_ptr<StripMeters> headphonesMeters;
};

// Callers' side: the plan of `config`. A strip keeps its running state from
// `latest` (the newest plan handed over) or else `taken` (the plan the mix
// thread picked last), unless its ring has more channels than that state was
// made for.
std::shared_ptr<PreparedMix> prepareMix(std::shared_ptr<const MixConfig> config, const PreparedMix* latest,
                                     const PreparedMix* taken, std::shared_ptr<StripMeters> headphonesMeters);

// The tap list with what the mix thread needs to fill it.
struct TapList {
    struct Entry {
        std::shared_ptr<AudioTap> tap;
        TapRoute route;
    };
    std::vector<Entry> entries;  // in the order added
    std::vector<float> block;    // mix thread: one block of the widest tap
};

// Ducking gains and the channel listen, as the mix thread reads them.
struct MixControls {
    std::map<std::string, float, std::less<>> ducks;  // only gains other than 1
    std::string listenName;
    int listenChannel = -1;
};

// The open device of every output key.
struct DeviceSet {
    static constexpr int kMaster = 0;
    static constexpr int kHeadphones = 1;  // then buses A to G
    static constexpr int kOutputs = 9;

    // The slot of an output key ("master", "headphones", "A" to "G"), or -1.
    static int slotOf(std::string_view key);
    static std::string keyOf(int slot);

    std::array<std::shared_ptr<AudioDeviceOut>, kOutputs> devices;
};

}  // namespace kvn
