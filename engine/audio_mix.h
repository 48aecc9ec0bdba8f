#pragma once
// The show's sound as the engine hands it on: the mix configuration built
// for the audio engine after every change, the devices the master, the
// headphones and the buses play on, timed level changes moved by the tick,
// and the meter levels read back every frame (run-time values, never saved
// with the show). GUI thread.
#include "model/audio_bus_id.h"
#include "model/stereo_level.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class AudioPlugin;
class EngineDevices;
class FramePacer;
class RunningSources;
class Store;
class Triggers;
struct PluginSlot;

// Whose level a timed level change moves.
enum class FadedLevel {
    Input,   // an input's volume; the target is its key
    Master,  // the master's; the target is its letter text, "M"
    Bus,     // a bus's; the target is its letter text ("A" to "G"; any other letter bus A)
};

// A timed level change, from its level when it started to `to` (0..100).
struct ValueFade {
    FadedLevel level = FadedLevel::Input;
    std::string target{};
    double from = 0;
    double to = 0;
    double start = 0;     // engine clock, ms
    double duration = 0;  // ms
};

// The levels the tick read last, for readers beside the GUI thread: those
// of the inputs the show had then, by key, and the master's and the buses'.
// The tick writes each value as it reads it, so a reader may see one
// tick's left beside the next one's right, never a torn value. Any thread.
class TickLevels {
public:
    StereoLevel input(const std::string& key) const;  // silent for a key not read
    StereoLevel bus(AudioBusId bus) const;

private:
    friend class AudioMix;
    struct Level {
        std::atomic<float> left{0};
        std::atomic<float> right{0};
        void store(StereoLevel level);
        StereoLevel load() const;
    };
    // The inputs' levels while the show's inputs stay the same.
    struct Inputs {
        explicit Inputs(std::vector<std::string> keys);
        std::vector<std::string> keys;    // in the show's order
        std::vector<std::uint32_t> order;  // indices of keys, by key
        std::unique_ptr<Level[]> levels;
    };

    std::atomic<std::shared_ptr<Inputs>> inputs_;
    std::array<Level, kMixBuses.size()> buses_;
};

class AudioMix {
public:
    using PluginFactory = std::function<std::shared_ptr<AudioPlugin>(const std::string& owner, const PluginSlot&)>;

    // `pluginFactory` is the plug-in host's hook; it may be empty.
    AudioMix(Store& store, EngineDevices& devices, const RunningSources& sources, Triggers& triggers,
             const FramePacer& pacer, const PluginFactory& pluginFactory);
    AudioMix(const AudioMix&) = delete;
    AudioMix& operator=(const AudioMix&) = delete;

    // Hands the show's audio mix to the audio engine.
    void applyMixConfig();
    // The serial of the mix configuration last handed over; 0 before the first.
    std::int64_t mixSerial() const { return mixSerial_; }
    // Opens the master, headphones and bus outputs on the devices the
    // settings name, and hands the settings to the virtual cables; an output
    // whose device and channels are unchanged is left open as it is.
    void routeAudio();
    // The audio engine is a new one: the next routeAudio opens every output.
    void forgetRouting() { appliedRoutings_.clear(); }

    // Starts a timed level change from the level it has now, replacing one of
    // the same level and target; the level is bounded to 0..100 and the
    // duration to at least 1 ms. A level that is not finite starts nothing.
    void startValueFade(FadedLevel level, const std::string& target, double to, double durationMs);
    const std::vector<ValueFade>& valueFades() const { return valueFades_; }
    void clearValueFades() { valueFades_.clear(); }

    // Steps of the tick: moves the levels of the timed changes (true when
    // one moved), and reads the meters of every input, the master, the
    // buses and the headphones, checking the inputs' level triggers.
    bool advanceValueFades(double now);
    void readMeters();

    // The latest levels: an input's (pre- or post-fader as the settings
    // say; an input never read is silent), the master's or a bus's, and the
    // headphones'.
    const std::map<std::string, StereoLevel>& inputLevels() const { return inputLevels_; }
    StereoLevel inputLevel(const std::string& key) const;
    StereoLevel masterLevels() const { return busLevels(AudioBusId::Master); }
    StereoLevel busLevels(AudioBusId bus) const { return busLevels_[std::size_t(bus.mixIndex())]; }
    StereoLevel headphonesLevels() const { return headphonesLevels_; }
    // The same for readers beside the GUI thread, for as long as they keep it.
    std::shared_ptr<const TickLevels> tickLevels() const { return tickLevels_; }

private:
    Store& store_;
    EngineDevices& devices_;
    const RunningSources& sources_;
    Triggers& triggers_;
    const FramePacer& pacer_;
    const PluginFactory& pluginFactory_;

    std::map<std::string, std::string> appliedRoutings_;  // output name -> "device|channels"
    std::int64_t mixSerial_ = 0;
    std::vector<ValueFade> valueFades_;
    std::map<std::string, StereoLevel> inputLevels_;
    std::array<StereoLevel, kMixBuses.size()> busLevels_{};  // by AudioBusId::mixIndex
    StereoLevel headphonesLevels_;
    std::shared_ptr<TickLevels> tickLevels_ = std::make_shared<TickLevels>();
};

}  // namespace kvn
