/*
 * Turns a device name into an open stream by resolving it to an id, filling one request and
 * handing that to the back end, with each way of failing given its own result and a null stream.
 */
#include "audio/device_stream.h"

#include "audio/audio_device_lock.h"
#include "audio/audio_devices.h"
#include "audio/audio_format.h"

namespace kvn {

OpenedStream openDeviceStream(const std::string& name, bool playback, int channels, AudioStreamCallback callback,
                              void* user)
{
    AudioBackend* context = audioContext();
    if (!context)
        return {DeviceOpen::NoBackend, nullptr};
    AudioDeviceId id;  // empty: the system default device
    // A name that is not found ends here; it does not fall back to the default device.
    if (!isDefaultDeviceName(name) && !findDeviceId(name, playback, id))
        return {DeviceOpen::NotFound, nullptr};
    AudioStreamRequest request;
    request.playback = playback;
    request.device = id;
    request.channels = channels;
    request.sampleRate = kSampleRate;
    request.periodFrames = kDevicePeriodFrames;
    request.callback = callback;
    request.user = user;
    std::lock_guard lock(audioEnumerationMutex());  // the back end looks the name up again
    std::unique_ptr<AudioStream> stream = context->open(request);
    if (!stream)
        return {DeviceOpen::Failed, nullptr};
    return {DeviceOpen::Opened, std::move(stream)};
}

}  // namespace kvn
