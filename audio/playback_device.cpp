/*
 * Plays audio by pulling it from a ring inside the device's own callback. The constructor works
 * out the channels, opens the stream and starts it last; from then on the device thread runs
 * State::play. That reads either the ring which write() fills or the source ring given at
 * construction, so the ring is what carries audio from the producing thread to the device.
 */
#include "audio/playback_device.h"

#include "audio/audio_format.h"
#include "audio/audio_ring.h"
#include "audio/channel_selection.h"
#include "audio/device_stream.h"

#include <algorithm>
#include <vector>

namespace kvn {
namespace {

constexpr std::uint64_t kOwnRingFrames = 48000;  // 1 s
constexpr std::uint64_t kMaxBacklogFrames = 4320;  // 90 ms
constexpr std::uint64_t kKeptBacklogFrames = 1440;  // 30 ms

}  // namespace

struct PlaybackDevice::State {
    explicit State(PlaybackDevice& owner) : owner(owner) {}

    // Declared first, so member destruction would reach it last, after the ring and scratch its
    // callback uses; the destructor therefore resets it explicitly.
    std::unique_ptr<AudioStream> device;
    AudioRing ring{2, kOwnRingFrames};
    AudioRing* source = nullptr;
    int first = 0;
    int deviceChannels = 2;
    bool single = false;
    std::vector<float> scratch;  // grows to the largest block, never shrinks
    PlaybackDevice& owner;

    // Device thread: fills one block of device frames.
    static void onPlayback(void* user, float* samples, int frames)
    {
        static_cast<State*>(user)->play(samples, frames);
    }

    void play(float* out, int frames)
    {
        if (!out || frames <= 0)
            return;
        const int d = deviceChannels;
        // Silence goes in first: the loop below writes only the selected channels of frames that
        // arrived, and everything else must not keep old buffer contents.
        std::fill_n(out, std::size_t(frames) * std::size_t(d), 0.0f);
        AudioRing& from = source ? *source : ring;
        const std::uint64_t queued = from.available();
        // 4321 queued frames are cut by 2881 to 1440, while 4320 are left alone. The gap between
        // the two limits keeps a slightly fast producer from causing a skip in every callback.
        if (queued > kMaxBacklogFrames)
            from.skip(queued - kKeptBacklogFrames);
        const int width = from.channels();
        const std::size_t needed = std::size_t(frames) * std::size_t(width);
        // The constructor has sized this for one device period; it allocates here, on the device
        // thread, only when a larger block is asked for.
        if (scratch.size() < needed)
            scratch.resize(needed);
        const std::uint64_t got = from.read(scratch.data(), std::uint64_t(frames));
        if (got < std::uint64_t(frames))
            owner.underruns.fetch_add(1, std::memory_order_relaxed);
        const int k = first;
        for (std::uint64_t f = 0; f < got; ++f) {
            const float* s = scratch.data() + f * std::uint64_t(width);
            const float left = s[0];
            // A mono ring feeds both sides; of a wider ring only the first two channels are heard.
            const float right = width > 1 ? s[1] : s[0];
            float* o = out + f * std::uint64_t(d);
            if (single) {
                if (k < d)
                    o[k] = (left + right) * 0.5f;
                continue;
            }
            // A selected channel the device lacks is dropped, since writing it would land in the
            // next frame or past the buffer.
            if (k < d)
                o[k] = left;
            if (k + 1 < d)
                o[k + 1] = right;
        }
    }
};

PlaybackDevice::PlaybackDevice(const std::string& deviceName, const std::string& channelSelection, AudioRing* sourceRing)
    : state_(std::make_unique<State>(*this))
{
    State& s = *state_;
    s.source = sourceRing;
    const ChannelSelection selection = parseChannelSpec(channelSelection);
    s.first = selection.first;
    s.single = selection.single;
    // The first channel counts from 0: a pair at 4 needs 6 channels, a single channel at 4 needs
    // 5, and fewer than 2 are never requested.
    const int requested = std::max(2, selection.single ? s.first + 1 : s.first + 2);
    OpenedStream opened = openDeviceStream(deviceName, true, requested, &State::onPlayback, &s);
    if (opened.result == DeviceOpen::Failed) {
        // The device may not offer that many channels: play on 1 and 2.
        s.first = 0;
        opened = openDeviceStream(deviceName, true, 2, &State::onPlayback, &s);
    }
    switch (opened.result) {
    case DeviceOpen::NoBackend:
        error = "No audio backend";
        return;
    case DeviceOpen::NotFound:
        error = "Audio device not found: " + deviceName;
        return;
    case DeviceOpen::Failed:
        error = "Unable to open audio device " + deviceName;
        return;
    case DeviceOpen::Opened:
        break;
    }
    // The callback reads the channel count and scratch without a lock, so both are set before
    // start().
    s.deviceChannels = opened.stream->channels();
    s.scratch.resize(std::size_t(kDevicePeriodFrames) * std::size_t(s.source ? s.source->channels() : 2));
    s.device = std::move(opened.stream);
    if (!s.device->start()) {
        s.device.reset();
        error = "Unable to start audio device";
        return;
    }
    ok = true;
}

PlaybackDevice::~PlaybackDevice()
{
    state_->device.reset();  // stops the callbacks before the state goes
}

std::shared_ptr<AudioDeviceOut> openPlaybackDevice(const std::string& deviceName, const std::string& channelSelection)
{
    return std::make_shared<PlaybackDevice>(deviceName, channelSelection);
}

void PlaybackDevice::write(const float* frames, int count)
{
    if (!ok || !frames || count <= 0)
        return;
    state_->ring.write(frames, std::uint64_t(count));
}

}  // namespace kvn
