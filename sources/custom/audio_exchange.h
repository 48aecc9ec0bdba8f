#pragma once
// The sound rules of a custom input's frame exchange, apart from the
// threads that use them: how many 48 kHz frames one request carries, how a
// port's buffering is primed and recovers from an underrun, and how the
// script's sound is queued for the mixer with silence after a gap. Worker
// thread; times are steady-clock seconds passed in.
#include <cstdint>

namespace kvn {
class AudioRing;
}

namespace kvn::custom {

struct AudioFeed;

inline constexpr int kSampleRate = 48000;
inline constexpr std::uint64_t kMaxTarget = 12000;  // 250 ms
inline constexpr std::uint64_t kTargetStep = 960;   // 20 ms
inline constexpr int kCatchUpFrames = 2400;         // what a request carries after a stall

// Counts the frames due since the sound clock (re)started.
class SampleClock {
public:
    // Restarts the clock at the next count (after every new configuration).
    void restart() { start_ = 0; }
    // The frames this request carries at `now`; never more than 12000, and
    // 2400 after falling more than 12000 behind.
    int count(double now);

private:
    double start_ = 0;
    std::int64_t sent_ = 0;
};

// Fills one port's slot with `count` frames from its tap (silence while it
// is not primed or after an underrun, which raises its target). The slot
// holds at least count stereo frames. Returns true on an underrun.
bool fillAudioSlot(AudioFeed& feed, int count, float* slot);

// Queues the script's sound for the mixer: when the ring ran dry (an output
// gap) a longer stretch of silence first.
class OutputSound {
public:
    // True when it found a gap.
    bool write(AudioRing& ring, const float* frames, int count);
    std::uint64_t prefill() const { return prefill_; }

private:
    std::uint64_t prefill_ = 960;
};

}  // namespace kvn::custom
