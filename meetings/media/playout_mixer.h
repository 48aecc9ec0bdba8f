#pragma once
// A meeting's audio clock: each participant's decoded sound (48 kHz
// interleaved stereo float) waits in its own queue; every 10 ms the clock
// thread takes 10 ms from each queue that plays, sums them (no scaling, no
// clipping) and hands the 480-frame block to onMix. A queue starts playing
// once 40 ms are buffered and stops when it falls below 10 ms; it keeps at
// most 1 s (then only the newest 200 ms).
#include "meetings/media/media_clock.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kvn::telemost {

// The queues and one tick's mixing, without the clock (not locked).
class MixQueues {
public:
    static constexpr size_t kBlockFrames = 480;      // 10 ms
    static constexpr size_t kStartFrames = 1920;     // 40 ms
    static constexpr size_t kMaxFloats = 96000;      // 1 s of stereo
    static constexpr size_t kKeptFloats = 19200;     // 200 ms of stereo

    void push(const std::string& name, const float* samples, size_t frames);
    // One tick into `block` (2 x 480 floats, zeroed here); false when no
    // queue contributed.
    bool mix(float* block);
    size_t queuedFloats(const std::string& name) const;

private:
    struct Queue {
        std::deque<float> samples;
        bool playing = false;
    };
    std::map<std::string, Queue> queues_;
};

class PlayoutMixer {
public:
    using MixCallback = std::function<void(const float* samples, size_t frames)>;

    // Starts the clock thread (std::system_error when it cannot start). An
    // empty `onMix` drops the mix.
    explicit PlayoutMixer(MixCallback onMix, std::shared_ptr<MediaClock> clock = steadyClock());
    // Joins the clock thread; never from onMix.
    ~PlayoutMixer();
    PlayoutMixer(const PlayoutMixer&) = delete;
    PlayoutMixer& operator=(const PlayoutMixer&) = delete;

    // Any thread: `frames` stereo frames of one participant.
    void push(const std::string& name, const float* samples, size_t frames);

    // The clock's next due time after the tick due at `dueUs` ran at
    // `nowUs`: 10 ms later, or from now when it fell more than 200 ms behind.
    static int64_t nextDue(int64_t dueUs, int64_t nowUs);

private:
    void clockLoop(int64_t firstDueUs);

    const MixCallback onMix_;
    const std::shared_ptr<MediaClock> clock_;
    std::mutex mutex_;
    MixQueues queues_;
    std::atomic<bool> stopped_{false};
    std::thread clockThread_;
};

}  // namespace kvn::telemost
