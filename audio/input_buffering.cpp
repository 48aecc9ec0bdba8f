/*
 * Fills one 480-frame block from a ring, zeroes what the ring could not supply and returns the
 * count of real frames. On the live path the estimator decides first how much to skip, whether to
 * play and how many frames to take, and is told afterwards what was read. The plain path keeps no
 * state and only trims a backlog.
 */
#include "audio/input_buffering.h"

#include "audio/audio_format.h"
#include "audio/audio_ring.h"

#include <algorithm>
#include <cstring>

namespace kvn {
namespace {

constexpr std::uint64_t kOverflowFrames = 24000;  // 500 ms
constexpr std::uint64_t kKeepFrames = 5760;       // 120 ms

void zeroFrom(float* block, int channels, std::uint64_t frames)
{
    if (frames < std::uint64_t(kBlockFrames))
        std::fill(block + frames * std::uint64_t(channels), block + std::size_t(kBlockFrames) * std::size_t(channels),
                  0.0f);
}

// 480 frames by linear interpolation over `wanted` (479 or 481) frames; the
// first and last frames stay as read.
void resample(const float* in, int wanted, int channels, float* out)
{
    for (int i = 0; i < kBlockFrames; ++i) {
        // Mapping onto wanted - 1 makes both ends meet. With 481 wanted, i = 479 gives pos = 480;
        // j is held at 479, f becomes 1 and b is frame 480, so nothing past the input is read.
        const float pos = float(i) * float(wanted - 1) / float(kBlockFrames - 1);
        const int j = std::min(int(pos), wanted - 2);
        const float f = pos - float(j);
        const float* a = in + std::size_t(j) * std::size_t(channels);
        const float* b = a + channels;
        float* o = out + std::size_t(i) * std::size_t(channels);
        for (int c = 0; c < channels; ++c)
            o[c] = (1.0f - f) * a[c] + f * b[c];
    }
}

}  // namespace

int readLiveBlock(AudioRing& ring, LiveBuffering& state, float* block)
{
    const int channels = ring.channels();
    // Another ring makes the estimator's history meaningless, so it is reset before its first
    // update with the new fill level.
    if (ring.id() != state.ringId) {
        state.estimator.reset();
        state.ringId = ring.id();
    }
    bool play = false;
    int direction = 0;
    const std::int64_t skip = state.estimator.update(std::int64_t(ring.available()), play, direction);
    if (skip > 0)
        ring.skip(std::uint64_t(skip));
    if (!play) {
        zeroFrom(block, channels, 0);
        return 0;
    }

    std::uint64_t filled = 0;
    if (direction == 0) {
        filled = ring.read(block, kBlockFrames);
        state.estimator.consumed(filled, kBlockFrames);
    } else {
        const int wanted = kBlockFrames + direction;
        const std::size_t need = std::size_t(channels) * (kBlockFrames + 1);
        if (state.scratch.size() < need)
            state.scratch.resize(need);  // only for a strip not sized beforehand
        const std::uint64_t got = ring.read(state.scratch.data(), std::uint64_t(wanted));
        state.estimator.consumed(got, std::uint64_t(wanted));
        if (got == std::uint64_t(wanted)) {
            resample(state.scratch.data(), wanted, channels, block);
            filled = kBlockFrames;
        } else {
            // A short read is copied unstretched; with 481 wanted, 480 frames still fill the
            // block.
            filled = std::min<std::uint64_t>(got, kBlockFrames);
            std::memcpy(block, state.scratch.data(), filled * std::uint64_t(channels) * sizeof(float));
        }
    }
    zeroFrom(block, channels, filled);
    return int(filled);
}

int readPlainBlock(AudioRing& ring, float* block)
{
    const std::uint64_t waiting = ring.available();
    // With 30000 frames waiting, 24240 are skipped and 5760 stay, 480 of them for this block.
    if (waiting > kOverflowFrames)
        ring.skip(waiting - kKeepFrames);
    const std::uint64_t filled = ring.read(block, kBlockFrames);
    zeroFrom(block, ring.channels(), filled);
    return int(filled);
}

}  // namespace kvn
