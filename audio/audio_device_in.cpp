/*
 * Opens one capture source by its label and brings its sound into the input's ring. App Audio and
 * virtual inputs are given the ring itself. A device instead calls back on its own thread with raw
 * frames, which are shaped to the ring's width in a scratch buffer and then written. That callback
 * uses the state without a lock, so everything it reads is set before the device starts, and the
 * device goes first on destruction.
 */
#include "audio/audio_device_in.h"

#include "audio/app_audio.h"
#include "audio/audio_ring.h"
#include "audio/channel_selection.h"
#include "audio/device_stream.h"
#include "audio/virtual_audio.h"

#include <algorithm>
#include <vector>

namespace kvn {

// Its address is handed to the device as the callback's user pointer, so it lives on the heap and
// must outlast the device.
struct AudioDeviceIn::State {
    std::unique_ptr<AudioStream> device;
    std::unique_ptr<VirtualAudioInput> placeholder;
    std::unique_ptr<appaudio::AppAudioCapture> appCapture;
    std::shared_ptr<AudioRing> ring;
    int first = 0;
    int deviceChannels = 2;
    bool single = false;
    bool allChannels = false;
    std::vector<float> scratch;  // grows to the largest block, never shrinks

    // Device thread: one block of device frames into the ring.
    static void onCapture(void* user, float* samples, int frames)
    {
        static_cast<State*>(user)->capture(samples, frames);
    }

    void capture(const float* in, int frames)
    {
        if (!in || !ring || frames <= 0)
            return;
        const int width = ring->channels();
        const std::size_t needed = std::size_t(frames) * std::size_t(width);
        if (scratch.size() < needed)
            scratch.resize(needed);
        // The buffer still holds the previous block; ring channels that the source does not fill
        // must come out silent.
        std::fill_n(scratch.begin(), needed, 0.0f);
        if (allChannels)
            keepChannels(in, frames, width);
        else
            buildStereo(in, frames, width);
        ring->write(scratch.data(), std::uint64_t(frames));
    }

    // A ring of 4 channels fed by a stereo device gets channels 0 and 1 and silence in 2 and 3; an
    // 8-channel device gives its first 4.
    void keepChannels(const float* in, int frames, int width)
    {
        const int kept = std::min(width, deviceChannels);
        for (int f = 0; f < frames; ++f)
            std::copy_n(in + std::size_t(f) * deviceChannels, kept, scratch.begin() + std::ptrdiff_t(f) * width);
    }

    // `first` counts from 0. On a 4-channel device, 2 takes channels 2 and 3; 3 has no right
    // neighbour, so channel 3 goes to both sides; 4 gives silence. A mono device feeds both sides
    // whatever the selection says.
    void buildStereo(const float* in, int frames, int width)
    {
        const int d = deviceChannels;
        const int k = first;
        for (int f = 0; f < frames; ++f) {
            const float* s = in + std::size_t(f) * d;
            float left = 0.0f;
            float right = 0.0f;
            if (d == 1) {
                left = right = s[0];
            } else if (single) {
                left = right = k < d ? s[k] : 0.0f;
            } else {
                left = k < d ? s[k] : 0.0f;
                right = k + 1 < d ? s[k + 1] : left;
            }
            float* out = scratch.data() + std::size_t(f) * width;
            out[0] = left;
            // A one-channel ring gets the left side only.
            if (width > 1)
                out[1] = right;
        }
    }
};

AudioDeviceIn::AudioDeviceIn(const std::string& label, const std::string& channelSelection,
                             std::shared_ptr<AudioRing> ring)
    : state_(std::make_unique<State>())
{
    state_->ring = std::move(ring);
    int slot = 0;
    // The order decides: a label with the App Audio prefix never reaches the device lookup.
    // openCapture does not return null, so the result is read unchecked.
    if (appaudio::isAppAudioLabel(label)) {
        state_->appCapture = appaudio::openCapture(label, state_->ring);
        ok = state_->appCapture->ok;
        error = state_->appCapture->error;
    } else if (parseVirtualInput(label, slot)) {
        state_->placeholder = std::make_unique<VirtualAudioInput>(slot, state_->ring);
        ok = state_->placeholder->ok;
        error = state_->placeholder->error;
    } else {
        openDevice(label, channelSelection);
    }
}

void AudioDeviceIn::openDevice(const std::string& name, const std::string& channelSelection)
{
    State& s = *state_;
    const ChannelSelection selection = parseChannelSpec(channelSelection);
    s.first = selection.first;
    s.single = selection.single;
    s.allChannels = channelSelection == "All";
    OpenedStream opened = openDeviceStream(name, false, 0, &State::onCapture, &s);
    switch (opened.result) {
    case DeviceOpen::NoBackend:
        error = "No audio backend";
        return;
    case DeviceOpen::NotFound:
        error = "Audio device not found: " + name;
        return;
    case DeviceOpen::Failed:
        error = "Unable to open audio input " + name;
        return;
    case DeviceOpen::Opened:
        break;
    }
    // The callback steps through the input by this count, so it has to be the opened stream's own
    // before start().
    s.deviceChannels = opened.stream->channels();
    const int width = s.ring ? s.ring->channels() : 2;
    // Sized ahead so that blocks of up to kDevicePeriodFrames frames need no allocation on the
    // device thread.
    s.scratch.resize(std::size_t(kDevicePeriodFrames) * std::size_t(width));
    s.device = std::move(opened.stream);
    if (!s.device->start()) {
        // The object stays behind without a source and with `ok` false.
        s.device.reset();
        error = "Unable to start audio input";
        return;
    }
    ok = true;
}

// Left to themselves the members would go in reverse order of declaration, which frees the scratch
// buffer and the ring pointer while the device still runs.
AudioDeviceIn::~AudioDeviceIn()
{
    // The device first: no callback may touch the state once it goes.
    state_->device.reset();
    state_->appCapture.reset();
    state_->placeholder.reset();
}

}  // namespace kvn
