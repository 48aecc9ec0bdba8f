// One 10 ms block of the mix thread: the order of the whole block, then the
// buses, headphones and device outputs once the strips are summed.
#include "audio/audio_engine.h"

#include "audio/audio_engine_impl.h"
#include "audio/mix_config.h"
#include "audio/mix_steps.h"
#include "audio/strip_meters.h"

#include <cmath>

namespace kvn {
namespace {

constexpr double kMaxBusDelayMs = 2000.0;

// The output of a bus through its delay line: the delayed pair.
void runDelay(AudioEngine::BusState& bus, DelayLine& line, double delayMs)
{
    bus.delayedLeft = bus.workLeft;
    bus.delayedRight = bus.workRight;
    const double ms = std::clamp(std::isfinite(delayMs) ? delayMs : 0.0, 0.0, kMaxBusDelayMs);
    line.process(bus.delayedLeft.data(), bus.delayedRight.data(), kBlockFrames,
                 std::size_t(std::lround(ms * kFramesPerMs)));
    bus.outLeft = bus.delayedLeft.data();
    bus.outRight = bus.delayedRight.data();
}

}  // namespace

// Mix thread.
void AudioEngine::mixBlock(PreparedMix& plan)
{
    Impl& d = *impl_;
    d.controls.pick(d.heldControls);
    d.taps.pick(d.heldTaps);
    d.devices.pick(d.heldDevices);

    for (BusState& bus : d.buses) {
        bus.rawLeft.fill(0.0f);
        bus.rawRight.fill(0.0f);
    }
    d.listenLeft.fill(0.0f);
    d.listenRight.fill(0.0f);
    d.headphonesMixLeft.fill(0.0f);
    d.headphonesMixRight.fill(0.0f);
    d.listenActive = d.headphonesCustom = false;

    const MixConfig& config = *plan.config;
    for (std::size_t i = 0; i < plan.strips.size(); ++i)
        if (plan.strips[i].state)
            mixStrip(config, i, plan);
    // The states of strips no longer configured are freed with the plans
    // that held them, on the callers' side.
    finishBlock(config, plan);
}

// Mix thread: buses A to G, the master, the headphones, the taps and the
// devices, in that order.
void AudioEngine::finishBlock(const MixConfig& config, PreparedMix& plan)
{
    Impl& d = *impl_;
    BusState& master = d.buses[0];
    for (int k = 1; k < MixConfig::kBuses; ++k) {
        const MixConfig::Bus& bus = config.buses[std::size_t(k)];
        BusState& state = d.buses[std::size_t(k)];
        if (bus.used) {
            processBus(k, config);
            if (bus.sendToMaster) {
                addInto(master.rawLeft.data(), state.outLeft);
                addInto(master.rawRight.data(), state.outRight);
            }
            continue;
        }
        // Unused: silence, through the delay line when there is one, so the
        // line empties itself.
        state.workLeft.fill(0.0f);
        state.workRight.fill(0.0f);
        state.outLeft = state.workLeft.data();
        state.outRight = state.workRight.data();
        if (DelayLine* line = d.liveDelayLines[std::size_t(k)].load(std::memory_order_acquire))
            runDelay(state, *line, bus.delayMs);
    }
    processBus(0, config);
    makeHeadphones(config, plan);
    fillTaps(config, plan);
    feedDevices(config);
}

// Mix thread: one bus's fader, plug-ins, chain, gain, test signal, meters,
// solo and delay.
void AudioEngine::processBus(int index, const MixConfig& config)
{
    Impl& d = *impl_;
    const MixConfig::Bus& bus = config.buses[std::size_t(index)];
    BusState& state = d.buses[std::size_t(index)];
    StripMeters* meters = bus.meters.get();

    if (state.loadedSerial != config.serial) {
        state.eq.configure(bus.eq);
        state.gate.settings = bus.gate;
        state.compressor.configure(bus.compressor);
        state.loadedSerial = config.serial;
    }
    state.workLeft = state.rawLeft;
    state.workRight = state.rawRight;

    // The fader acts before the chain.
    double gain = bus.muted ? 0.0 : faderGain(bus.volume);
    if (index == 0)
        gain *= std::max(0.0, config.masterFade);
    const auto g = float(gain);
    applyGainRamp(state.workLeft.data(), kBlockFrames, state.prevGain, g);
    applyGainRamp(state.workRight.data(), kBlockFrames, state.prevGain, g);
    state.prevGain = g;

    runPlugins(bus.plugins, state.workLeft.data(), state.workRight.data());
    state.eq.process(state.workLeft.data(), state.workRight.data(), kBlockFrames);
    state.gate.process(state.workLeft.data(), state.workRight.data(), kBlockFrames,
                       meters ? &meters->gateGain : nullptr);
    state.compressor.process(state.workLeft.data(), state.workRight.data(), kBlockFrames,
                             meters ? &meters->compressor : nullptr);
    if (bus.agc)
        state.agc.process(state.workLeft.data(), state.workRight.data(), kBlockFrames);
    const auto makeup = float(dbGain(bus.gainDb));
    scaleBy(state.workLeft.data(), makeup);
    scaleBy(state.workRight.data(), makeup);

    // A test signal plays at its own level whatever the fader, mute and chain.
    if (bus.testSignal != 0)
        generateTestSignal(bus.testSignal, state.testSignal, state.workLeft.data(), state.workRight.data(),
                           kBlockFrames);

    if (meters) {
        if (!bus.muted || bus.testSignal != 0) {
            updatePeaks(meters->outputPeak, state.workLeft.data(), state.workRight.data(), kBlockFrames);
        } else {
            meters->outputPeak[0].store(0.0f, std::memory_order_relaxed);
            meters->outputPeak[1].store(0.0f, std::memory_order_relaxed);
        }
        updatePeaks(meters->inputPeak, state.rawLeft.data(), state.rawRight.data(), kBlockFrames);
        if (meters->scopesEnabled.load(std::memory_order_relaxed))
            meters->postScope.push(state.workLeft.data(), state.workRight.data(), kBlockFrames);
    }
    if (bus.solo) {
        addInto(d.listenLeft.data(), state.workLeft.data());
        addInto(d.listenRight.data(), state.workRight.data());
        d.listenActive = true;
    }

    // Listen, meters and the headphones copy of the master are taken before
    // the delay; taps, devices and the master's input after it.
    state.outLeft = state.workLeft.data();
    state.outRight = state.workRight.data();
    if (DelayLine* line = d.liveDelayLines[std::size_t(index)].load(std::memory_order_acquire))
        runDelay(state, *line, bus.delayMs);
}

// Mix thread: the listen bus when anything is listened to, else the
// headphones mix when a strip's headphones setting differs from the master,
// else the master before its delay; then the headphones' own test signal
// and fader.
void AudioEngine::makeHeadphones(const MixConfig& config, PreparedMix& plan)
{
    Impl& d = *impl_;
    const MixConfig::Bus& master = config.buses[0];
    if (d.listenActive) {
        d.headphonesLeft = d.listenLeft;
        d.headphonesRight = d.listenRight;
    } else if (d.headphonesCustom) {
        d.headphonesLeft = d.headphonesMixLeft;
        d.headphonesRight = d.headphonesMixRight;
        const auto g = float(master.muted ? 0.0 : faderGain(master.volume));
        scaleBy(d.headphonesLeft.data(), g);
        scaleBy(d.headphonesRight.data(), g);
    } else {
        d.headphonesLeft = d.buses[0].workLeft;
        d.headphonesRight = d.buses[0].workRight;
    }
    if (config.headphonesTestSignal != 0)
        generateTestSignal(config.headphonesTestSignal, d.headphonesSignal, d.headphonesLeft.data(),
                           d.headphonesRight.data(), kBlockFrames);
    const auto g = float(config.headphonesMuted ? 0.0 : faderGain(config.headphonesVolume));
    scaleBy(d.headphonesLeft.data(), g);
    scaleBy(d.headphonesRight.data(), g);
    if (plan.headphonesMeters)
        updatePeaks(plan.headphonesMeters->outputPeak, d.headphonesLeft.data(), d.headphonesRight.data(),
                    kBlockFrames);
}

// Mix thread: the master, the headphones and every used bus into the device
// of its output key.
void AudioEngine::feedDevices(const MixConfig& config)
{
    Impl& d = *impl_;
    if (!d.heldDevices)
        return;
    auto feed = [&](int slot, const float* left, const float* right) {
        AudioDeviceOut* device = d.heldDevices->devices[std::size_t(slot)].get();
        if (!device)
            return;
        for (int i = 0; i < kBlockFrames; ++i) {
            d.deviceBlock[std::size_t(2 * i)] = left[i];
            d.deviceBlock[std::size_t(2 * i + 1)] = right[i];
        }
        device->write(d.deviceBlock.data(), kBlockFrames);
    };
    feed(DeviceSet::kMaster, d.buses[0].outLeft, d.buses[0].outRight);
    feed(DeviceSet::kHeadphones, d.headphonesLeft.data(), d.headphonesRight.data());
    for (int k = 1; k < MixConfig::kBuses; ++k)
        if (config.buses[std::size_t(k)].used)
            feed(DeviceSet::kHeadphones + k, d.buses[std::size_t(k)].outLeft, d.buses[std::size_t(k)].outRight);
}

}  // namespace kvn
