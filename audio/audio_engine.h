#pragma once
#include "audio/audio_device_info.h"
#include "audio/audio_device_out.h"
#include "audio/mix_clock.h"
#include "audio/virtual_cables.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

struct AudioOutputs;
struct AudioTap;
struct MixConfig;
struct PreparedMix;
struct StripMeters;

// The real-time audio mixer: one mix thread that every 10 ms mixes a block of
// 480 stereo frames at 48 kHz from the inputs' rings into the master, buses
// A to G and headphones, and feeds taps, meters and output devices. The
// production engine owns it and hands it a new MixConfig whenever the
// production changes. The mix thread never waits for another thread: it
// picks up configurations, ducking and listen choices, taps and devices only
// when their lock is free, never allocates, and never drops the last
// reference to anything (that happens on the callers' side).
class AudioEngine final : public AudioTapHost {
public:
    struct Status {
        std::int64_t blocks = 0;
        std::int64_t lateBlocks = 0;  // finished more than 50 ms after their scheduled start
        std::map<std::string, std::int64_t> deviceUnderruns;  // per output key with an open device
    };

    // One entry of a device list.
    using DeviceInfo = AudioDeviceInfo;

    struct StripState;
    struct PairState;
    struct BusState;

    AudioEngine();
    ~AudioEngine();  // closes the virtual cables taken from it, then stops
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Before start: the clock of the mix loop (default: the steady clock and
    // the platform's precise sleep) and the opener of playback devices
    // (default: openPlaybackDevice, the machine's devices through the audio
    // back end in use; a null opener opens none).
    void setClock(MixClock clock);
    void setDeviceOpener(AudioDeviceOpener opener);

    // GUI thread. start runs the mix thread once (throws std::system_error
    // when the platform refuses the thread); stop ends it and closes every
    // device output; both do nothing when already so.
    void start();
    void stop();
    bool running() const;

    // GUI thread: hands a complete configuration to the mix thread and
    // returns at once; the newest one is mixed from the next block on. A
    // null configuration changes nothing.
    void setConfig(std::shared_ptr<const MixConfig> config);

    // Any thread. A tap receives the sound its name selects from the next
    // block on (names: see tap_routes.h); removing it removes every entry of
    // it, and the tap lives on while its holder keeps it.
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override;
    void removeTap(const std::shared_ptr<AudioTap>& tap) override;

    // The meters of a strip: an input's key, a bus's AudioBusId::meterName
    // ("master", "busA" …) or "headphones", made on first request.
    // Dropping forgets the entry; holders keep theirs.
    std::shared_ptr<StripMeters> meters(const std::string& name);
    void dropMeters(const std::string& name);

    // Ducking gains by strip name (1 when none is set; negative gains count
    // as 0).
    void setDuck(const std::string& name, float gain);
    float duckGain(const std::string& name) const;

    // One input channel (0-based) of one strip on the listen bus; channel -1
    // or an empty name switches it off.
    void setListen(const std::string& name, int channel);
    std::pair<std::string, int> listen() const;

    // GUI thread: opens, replaces or closes the playback device of an output
    // key (a bus's AudioBusId::outputName, "master" or "A" … "G", or
    // "headphones"); a device name that
    // is empty, "None" or "Enabled" closes it, one that fails to open leaves
    // the key without a device. The old device is closed here, or, should the mix
    // thread still hold it after 200 ms, by a later call on this side.
    void setDeviceOutput(const std::string& key, const std::string& deviceName, const std::string& channelSelection);

    // GUI thread: plays the master and buses A to G also into the playback
    // devices the settings name as their virtual cables (see
    // virtual_cables.h); called at start and after every settings change.
    void applyVirtualCables(const AudioOutputs& outputs);

    // GUI thread; also frees what the mix thread has let go of meanwhile.
    Status status();

    // GUI thread: the capture devices (with the virtual inputs and App Audio
    // labels) and the playback devices of the machine, for the settings.
    static std::vector<DeviceInfo> inputDevices();
    static std::vector<DeviceInfo> outputDevices();

    // The mix thread, or a test standing in for it while the thread does not
    // run: mixOnce takes the newest configuration and mixes one block;
    // runBlocks runs `count` blocks on the engine's clock, late-block
    // handling included.
    void mixOnce();
    void runBlocks(std::int64_t count);

private:
    struct Impl;

    void mixLoop(std::int64_t count);
    void mixBlock(PreparedMix& plan);
    void mixStrip(const MixConfig& config, std::size_t index, PreparedMix& plan);
    void processBus(int index, const MixConfig& config);
    void finishBlock(const MixConfig& config, PreparedMix& plan);
    void makeHeadphones(const MixConfig& config, PreparedMix& plan);
    void fillTaps(const MixConfig& config, const PreparedMix& plan);
    void feedDevices(const MixConfig& config);

    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn
