/*
 * Runs the mix loop and carries the callers' changes over to it. A setter builds a changed copy of
 * the plan, tap list, controls or device set inside a handover's update and publishes it whole, so
 * the loop never sees a half-made change. The loop takes the newest plan before each block, mixes
 * it and sleeps until the next deadline. References the mix thread has let go of are freed by
 * callers, in status, setDeviceOutput and stop.
 */
#include "audio/audio_engine.h"

#include "audio/audio_devices.h"
#include "audio/audio_engine_impl.h"
#include "audio/audio_tap.h"
#include "audio/mix_config.h"
#include "audio/playback_device.h"
#include "audio/strip_meters.h"
#include "model/audio_bus_id.h"
#include "platform/denormals.h"
#include "platform/thread_qos.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace kvn {
namespace {

constexpr std::int64_t kBlockNs = 10'000'000;     // 10 ms
constexpr std::int64_t kLateNs = 40'000'000;      // past the deadline: more than 50 ms after the block's start
constexpr std::size_t kBusDelayCapacity = 96000;  // 2 s
constexpr int kDeviceReleaseTries = 200;          // of 1 ms

constexpr std::string_view kHeadphonesKey = "headphones";

// The match is exact, so "none" in lower case would go to the opener as a device name.
bool noDeviceWanted(const std::string& name)
{
    return name.empty() || name == "None" || name == "Enabled";
}

}  // namespace

// The headphones key is not a bus name and is tested first. A mix takes the slot its index lies
// beyond kHeadphones, so mix index 1 gets kHeadphones + 1; a key that names no output gives -1.
int DeviceSet::slotOf(std::string_view key)
{
    if (key == kHeadphonesKey)
        return kHeadphones;
    const std::optional<AudioBusId> bus = AudioBusId::fromOutputName(key);
    if (!bus)
        return -1;
    return bus->isMaster() ? kMaster : kHeadphones + bus->mixIndex();
}

// The inverse of slotOf: mix index 0 stands for the master. A slot without a bus gives an empty
// string.
std::string DeviceSet::keyOf(int slot)
{
    if (slot == kHeadphones)
        return std::string(kHeadphonesKey);
    const std::optional<AudioBusId> bus = AudioBusId::fromMixIndex(slot == kMaster ? 0 : slot - kHeadphones);
    return bus ? bus->outputName() : std::string();
}

AudioEngine::Impl::Impl() : clock(MixClock::system()), openDevice(openPlaybackDevice) {}

AudioEngine::AudioEngine() : impl_(std::make_unique<Impl>()) {}

AudioEngine::~AudioEngine()
{
    // The cables are given back while impl_ and its handovers are still whole, before the mix
    // thread ends.
    releaseVirtualCables(*this);
    stop();
}

void AudioEngine::setClock(MixClock clock)
{
    // Replaced without a lock although mixLoop reads it for every block, hence only before start.
    impl_->clock = std::move(clock);
}

void AudioEngine::setDeviceOpener(AudioDeviceOpener opener)
{
    impl_->openDevice = std::move(opener);
}

void AudioEngine::start()
{
    // The flag is raised before the thread exists because mixLoop(-1) tests it first and would
    // return at once if it were still false.
    if (impl_->running.exchange(true))
        return;
    try {
        impl_->thread = std::thread([this] {
            flushDenormalsToZero();
            setThreadQos(ThreadAudio);
            mixLoop(-1);
        });
    } catch (...) {
        // Without the reset a later start would do nothing, and stop would join a thread that was
        // never made.
        impl_->running = false;
        throw;
    }
}

void AudioEngine::stop()
{
    // The exchange both ends the loop and lets just one call reach the join. The loop tests the
    // flag between blocks, so the join can last for the current block and its sleep.
    if (!impl_->running.exchange(false))
        return;
    impl_->thread.join();  // from the mix thread itself: std::system_error (deadlock)
    // The mix thread is gone: what it held is let go of here.
    impl_->devices.update([](const auto&, const auto&) { return std::make_shared<DeviceSet>(); });
    // Only the devices were replaced by an empty set; for taps, controls and plans just the mix
    // thread's own reference is given up.
    impl_->devices.release(impl_->heldDevices);
    impl_->taps.release(impl_->heldTaps);
    impl_->controls.release(impl_->heldControls);
    impl_->plans.release(impl_->currentPlan);
}

bool AudioEngine::running() const
{
    return impl_->running;
}

void AudioEngine::setConfig(std::shared_ptr<const MixConfig> config)
{
    if (!config)
        return;
    for (int bus = 0; bus < MixConfig::kBuses; ++bus) {
        // Written as a negated comparison so that a NaN delay makes no line either. A line once
        // made stays when the delay returns to 0, since the mix thread may still be using the raw
        // pointer.
        if (!(config->buses[std::size_t(bus)].delayMs > 0.0) || impl_->delayLines[std::size_t(bus)])
            continue;
        impl_->delayLines[std::size_t(bus)] = std::make_unique<DelayLine>(kBusDelayCapacity, kBlockFrames);
        // The release order publishes the pointer only after the line is fully built.
        impl_->liveDelayLines[std::size_t(bus)].store(impl_->delayLines[std::size_t(bus)].get(),
                                                      std::memory_order_release);
    }
    // Fetched before the update, so metersMutex is never taken inside it.
    std::shared_ptr<StripMeters> headphonesMeters = meters(std::string(kHeadphonesKey));
    impl_->plans.update([&](const std::shared_ptr<PreparedMix>& latest, const std::shared_ptr<PreparedMix>& taken) {
        // The moves empty config and headphonesMeters, so this callback works for a single call
        // only.
        return prepareMix(std::move(config), latest.get(), taken.get(), std::move(headphonesMeters));
    });
}

std::shared_ptr<AudioTap> AudioEngine::addTap(const std::string& name, int channels)
{
    auto tap = std::make_shared<AudioTap>(name, channels);
    TapRoute route = parseTapName(name);
    impl_->taps.update([&](const std::shared_ptr<TapList>& latest, const auto&) {
        // The published list may be in use by the mix thread, so a copy is changed instead.
        auto list = latest ? std::make_shared<TapList>(*latest) : std::make_shared<TapList>();
        list->entries.push_back({tap, std::move(route)});
        // The shared block grows here to fit the widest tap, so that the mix thread need not
        // allocate: 2 channels need 2 × 480 = 960 floats.
        list->block.resize(std::max(list->block.size(), std::size_t(tap->channels) * kBlockFrames));
        return list;
    });
    return tap;
}

void AudioEngine::removeTap(const std::shared_ptr<AudioTap>& tap)
{
    impl_->taps.update([&](const std::shared_ptr<TapList>& latest, const auto&) {
        auto list = latest ? std::make_shared<TapList>(*latest) : std::make_shared<TapList>();
        std::erase_if(list->entries, [&](const TapList::Entry& entry) { return entry.tap == tap; });
        return list;
    });
}

std::shared_ptr<StripMeters> AudioEngine::meters(const std::string& name)
{
    std::lock_guard lock(impl_->metersMutex);
    // The lookup inserts a null entry for a new name, which is filled before the lock is released.
    std::shared_ptr<StripMeters>& entry = impl_->meters[name];
    if (!entry)
        entry = std::make_shared<StripMeters>();
    return entry;
}

void AudioEngine::dropMeters(const std::string& name)
{
    std::shared_ptr<StripMeters> dropped;  // freed after the lock
    std::lock_guard lock(impl_->metersMutex);
    if (const auto it = impl_->meters.find(name); it != impl_->meters.end()) {
        dropped = std::move(it->second);
        impl_->meters.erase(it);
    }
}

void AudioEngine::setDuck(const std::string& name, float gain)
{
    impl_->controls.update([&](const std::shared_ptr<MixControls>& latest, const auto&) {
        auto controls = latest ? std::make_shared<MixControls>(*latest) : std::make_shared<MixControls>();
        // A gain of practically 1 removes the entry, which duckGain reads as 1, so the map holds
        // only strips with a ducking gain. A gain of -0.5 is stored as 0.
        if (std::fabs(gain - 1.0f) < 1e-6f)
            controls->ducks.erase(name);
        else
            controls->ducks[name] = std::max(gain, 0.0f);
        return controls;
    });
}

float AudioEngine::duckGain(const std::string& name) const
{
    return impl_->controls.read([&](const std::shared_ptr<MixControls>& latest) {
        if (!latest)
            return 1.0f;
        const auto it = latest->ducks.find(name);
        return it == latest->ducks.end() ? 1.0f : it->second;
    });
}

void AudioEngine::setListen(const std::string& name, int channel)
{
    impl_->controls.update([&](const std::shared_ptr<MixControls>& latest, const auto&) {
        auto controls = latest ? std::make_shared<MixControls>(*latest) : std::make_shared<MixControls>();
        // Name and channel are switched off together: ("mic", -1) and ("", 2) both become ("",
        // -1).
        controls->listenName = channel >= 0 ? name : std::string();
        controls->listenChannel = controls->listenName.empty() ? -1 : channel;
        return controls;
    });
}

std::pair<std::string, int> AudioEngine::listen() const
{
    return impl_->controls.read([](const std::shared_ptr<MixControls>& latest) {
        return latest ? std::pair(latest->listenName, latest->listenChannel) : std::pair(std::string(), -1);
    });
}

void AudioEngine::setDeviceOutput(const std::string& key, const std::string& deviceName,
                                  const std::string& channelSelection)
{
    const int slot = DeviceSet::slotOf(key);
    if (slot < 0)
        return;
    std::shared_ptr<AudioDeviceOut> device;
    // Opened outside the update, since opening can take long and the handover's lock should be
    // held briefly. The old device is still in place meanwhile.
    if (!noDeviceWanted(deviceName) && impl_->openDevice)
        device = impl_->openDevice(deviceName, channelSelection);
    if (device && !device->ok)
        device.reset();  // the key stays without a device

    std::shared_ptr<AudioDeviceOut> old;
    impl_->devices.update([&](const std::shared_ptr<DeviceSet>& latest, const auto&) {
        auto set = latest ? std::make_shared<DeviceSet>(*latest) : std::make_shared<DeviceSet>();
        // The old device now has two kinds of owner: this local pointer and any earlier set that
        // contains it.
        old = std::exchange(set->devices[std::size_t(slot)], device);
        return set;
    });
    // Close the old device here once the mix thread has let go of it. Should
    // it still hold it after 200 ms, the replaced set it came in keeps it
    // alive until a later call on this side frees the set.
    for (int i = 0; old && old.use_count() > 1 && i < kDeviceReleaseTries; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Frees replaced sets the mix thread no longer holds. Once the last one is gone the count
        // drops to 1, the loop ends, and the local pointer closes the device on return.
        impl_->devices.collect();
    }
}

AudioEngine::Status AudioEngine::status()
{
    impl_->plans.collect();
    impl_->taps.collect();
    impl_->controls.collect();
    impl_->devices.collect();
    Status status;
    status.blocks = impl_->blocks;
    status.lateBlocks = impl_->lateBlocks;
    impl_->devices.read([&](const std::shared_ptr<DeviceSet>& latest) {
        for (int slot = 0; latest && slot < DeviceSet::kOutputs; ++slot)
            if (const auto& device = latest->devices[std::size_t(slot)])
                status.deviceUnderruns[DeviceSet::keyOf(slot)] = device->underruns;
        // read passes on its callback's result, which is of no use here.
        return 0;
    });
    return status;
}

void AudioEngine::applyVirtualCables(const AudioOutputs& outputs)
{
    // The qualification selects the free function; the bare name would find this member.
    kvn::applyVirtualCables(*this, outputs);
}

std::vector<AudioEngine::DeviceInfo> AudioEngine::inputDevices()
{
    return captureDeviceList();
}

std::vector<AudioEngine::DeviceInfo> AudioEngine::outputDevices()
{
    return playbackDeviceList();
}

void AudioEngine::mixOnce()
{
    impl_->plans.pick(impl_->currentPlan);
    if (impl_->currentPlan)
        mixBlock(*impl_->currentPlan);
    // Counted even while there is no configuration and nothing was mixed.
    impl_->blocks.fetch_add(1, std::memory_order_relaxed);
}

void AudioEngine::runBlocks(std::int64_t count)
{
    mixLoop(count);
}

// Mix thread: one block every 10 ms on the engine's clock; the schedule moves
// on by exactly 10 ms per block, so blocks do not drift while the thread
// keeps up, and restarts from the present after a late block instead of
// racing to catch up. count < 0: until stop.
void AudioEngine::mixLoop(std::int64_t count)
{
    Impl& d = *impl_;
    std::int64_t t = d.clock.now();
    // runBlocks passes a count of 0 or more and so does not depend on the running flag.
    for (std::int64_t n = 0; count < 0 ? d.running.load() : n < count; ++n) {
        mixOnce();
        std::int64_t deadline = t + kBlockNs;
        // A block that ends 45 ms after its start is 35 ms past its deadline and keeps the
        // schedule. One that ends after 51 ms is 41 ms past it, counts as late, and the next block
        // is scheduled from that moment.
        if (const std::int64_t now = d.clock.now(); now - deadline > kLateNs) {
            d.lateBlocks.fetch_add(1, std::memory_order_relaxed);
            deadline = now;
        }
        d.clock.sleepUntil(deadline);
        t = deadline;
    }
}

}  // namespace kvn
