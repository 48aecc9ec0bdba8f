/*
 * Turns elapsed time into frame counts, feeds each port from its tap through a buffer that must
 * fill before it plays, and queues the script's sound behind silence. Each underrun or gap raises
 * the buffering by one step, up to kMaxTarget.
 */
#include "sources/custom/audio_exchange.h"

#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "sources/custom/custom_shared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kvn::custom {

int SampleClock::count(double now)
{
    if (start_ <= 0) {
        start_ = now;
        sent_ = 0;
    }
    const std::int64_t due = std::int64_t(std::floor((now - start_) * kSampleRate)) - sent_;
    std::int64_t n = 0;
    // After a one-second stall 48000 frames are due: 45600 are counted as sent but dropped and
    // 2400 go out, so the next call starts level.
    if (due > std::int64_t(kMaxTarget)) {
        sent_ += due - kCatchUpFrames;
        n = kCatchUpFrames;
    } else {
        n = std::max<std::int64_t>(due, 0);
    }
    sent_ += n;
    return int(n);
}

bool fillAudioSlot(AudioFeed& feed, int count, float* slot)
{
    std::memset(slot, 0, std::size_t(std::max(count, 0)) * 2 * sizeof(float));
    if (!feed.tap || count <= 0)
        return false;
    AudioRing& ring = feed.tap->ring;
    const auto n = std::uint64_t(count);
    std::uint64_t avail = ring.available();
    if (avail > feed.target + n + 9600) {
        // Leaves target + n frames queued, so the delay of a reader that fell behind stays
        // bounded.
        ring.skip(std::min(avail, avail - n - feed.target));
        avail = ring.available();
    }
    if (!feed.primed) {
        // Waiting for n on top of the target leaves a full target queued after the read below.
        if (avail < feed.target + n)
            return false;
        feed.primed = true;
    }
    // The few frames in the ring stay there, and the slot keeps the silence written at the top.
    if (avail < n) {
        feed.primed = false;
        feed.target = std::min(feed.target + kTargetStep, kMaxTarget);
        return true;
    }
    if (ring.channels() == 2) {
        ring.read(slot, n);
    } else {
        // Taps of custom inputs are stereo; any other ring is read and its
        // first two channels kept.
        const int channels = ring.channels();
        std::vector<float> frames(n * std::size_t(channels));
        ring.read(frames.data(), n);
        for (std::uint64_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                slot[i * 2 + std::size_t(c)] = frames[i * std::size_t(channels) + std::size_t(std::min(c, channels - 1))];
    }
    return false;
}

bool OutputSound::write(AudioRing& ring, const float* frames, int count)
{
    bool gap = false;
    if (ring.available() == 0) {
        gap = true;
        // Raised before use, so the first gap queues 1920 frames, not 960.
        prefill_ = std::min(prefill_ + kTargetStep, kMaxTarget);
        const std::vector<float> silence(prefill_ * std::size_t(ring.channels()), 0.0f);
        ring.write(silence.data(), prefill_);
    }
    if (count > 0)
        ring.write(frames, std::uint64_t(count));
    return gap;
}

}  // namespace kvn::custom
