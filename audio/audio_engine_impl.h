#pragma once
// The audio engine's members: the callers' side and the mix thread's side.
#include "audio/delay_line.h"
#include "audio/handover.h"
#include "audio/mix_clock.h"
#include "audio/mix_config.h"
#include "audio/mix_state.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace kvn {

struct AudioEngine::Impl {
    Impl();

    // Set before start.
    MixClock clock;
    AudioDeviceOpener openDevice;

    // Callers' side.
    std::array<std::unique_ptr<DelayLine>, MixConfig::kBuses> delayLines;
    std::thread thread;
    std::atomic<bool> running{false};
    std::mutex metersMutex;
    std::map<std::string, std::shared_ptr<StripMeters>, std::less<>> meters;
    std::atomic<std::int64_t> blocks{0};
    std::atomic<std::int64_t> lateBlocks{0};

    // Handed over to the mix thread.
    std::array<std::atomic<DelayLine*>, MixConfig::kBuses> liveDelayLines{};
    Handover<PreparedMix> plans;
    Handover<TapList> taps;
    Handover<MixControls> controls;
    Handover<DeviceSet> devices;

    // The mix thread's own.
    std::shared_ptr<PreparedMix> currentPlan;
    std::shared_ptr<TapList> heldTaps;
    std::shared_ptr<MixControls> heldControls;
    std::shared_ptr<DeviceSet> heldDevices;
    std::array<BusState, MixConfig::kBuses> buses;
    AudioBlock listenLeft{}, listenRight{};
    bool listenActive = false;
    AudioBlock headphonesMixLeft{}, headphonesMixRight{};
    bool headphonesCustom = false;
    AudioBlock headphonesLeft{}, headphonesRight{};
    TestSignalState headphonesSignal;
    AudioBlock scratchLeft{}, scratchRight{};  // a strip's matrix sends, a tap's sum
    std::array<float, 2 * kBlockFrames> deviceBlock{};
};

}  // namespace kvn
