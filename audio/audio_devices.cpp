/*
 * Lists the capture and playback devices, looks them up by name and tells whether an input's
 * source is there. Every walk over the backend's devices runs under one process-wide mutex. The
 * availability check, which may be asked often, answers from a short-lived copy of the capture
 * names instead of listing the devices each time.
 */
#include "audio/audio_devices.h"

#include "audio/app_audio.h"
#include "audio/audio_device_lock.h"
#include "audio/virtual_audio.h"
#include "platform/audio_backend.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace kvn {
namespace {

constexpr std::int64_t kAvailabilityCacheNs = 1'500'000'000;

struct AvailabilityCache {
    // audioInputAvailableAt holds this one while listDevices takes the other; the opposite order
    // elsewhere could deadlock.
    std::mutex mutex;  // taken before the enumeration mutex, never after
    std::vector<std::string> names;
    std::int64_t refreshedNs = 0;
    bool filled = false;
};

AvailabilityCache& availabilityCache()
{
    static AvailabilityCache cache;
    return cache;
}

}  // namespace

std::mutex& audioEnumerationMutex()
{
    static std::mutex mutex;
    return mutex;
}

AudioBackend* audioContext() { return audioBackend(); }

// Takes the enumeration mutex itself, and std::mutex is not recursive, so the caller must not hold
// it. Without a backend the list is empty.
std::vector<AudioDeviceInfo> listDevices(bool playback)
{
    std::vector<AudioDeviceInfo> list;
    AudioBackend* context = audioContext();
    if (!context)
        return list;
    std::lock_guard lock(audioEnumerationMutex());
    for (const AudioDeviceDesc& d : context->devices(playback))
        list.push_back({d.name, std::max(2, d.channels), d.isDefault});
    return list;
}

// The first device of that name wins; `id` is left untouched when none matches.
bool findDeviceId(const std::string& name, bool playback, AudioDeviceId& id)
{
    AudioBackend* context = audioContext();
    if (!context)
        return false;
    std::lock_guard lock(audioEnumerationMutex());
    for (const AudioDeviceDesc& d : context->devices(playback)) {
        if (d.name == name) {
            id = d.name;
            return true;
        }
    }
    return false;
}

bool isDefaultDeviceName(std::string_view name) { return name.empty() || name == "default" || name == "Default"; }

std::vector<AudioDeviceInfo> captureDeviceList()
{
    std::vector<AudioDeviceInfo> list = listDevices(false);
    // Virtual inputs and App Audio labels follow the real devices, as stereo and never as default.
    if (virtualAudioStatus().inputsAvailable)
        for (int slot = 0; slot < kVirtualInputs; ++slot)
            list.push_back({virtualInputName(slot), 2, false});
    for (std::string& label : appaudio::listLabels())
        list.push_back({std::move(label), 2, false});
    return list;
}

std::vector<AudioDeviceInfo> playbackDeviceList() { return listDevices(true); }

bool audioInputAvailable(const std::string& label)
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    return audioInputAvailableAt(label, now);
}

bool audioInputAvailableAt(const std::string& label, std::int64_t nowNs)
{
    int slot = 0;
    // These kinds are accepted by their label alone; true does not promise that opening will
    // succeed.
    if (isDefaultDeviceName(label) || appaudio::isAppAudioLabel(label) || parseVirtualInput(label, slot))
        return true;
    AvailabilityCache& cache = availabilityCache();
    std::lock_guard lock(cache.mutex);
    // `filled` is needed beside the time: at nowNs = 1'000'000'000 a refreshedNs of 0 would look
    // only 1 s old, and the empty list would pass as fresh. An empty result is kept for 1.5 s like
    // any other.
    if (!cache.filled || nowNs - cache.refreshedNs > kAvailabilityCacheNs) {
        cache.names.clear();
        for (AudioDeviceInfo& d : listDevices(false))
            cache.names.push_back(std::move(d.name));
        cache.refreshedNs = nowNs;
        cache.filled = true;
    }
    return std::find(cache.names.begin(), cache.names.end(), label) != cache.names.end();
}

}  // namespace kvn
