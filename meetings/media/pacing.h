#pragma once
// Paced delivery of a video receiver's decoded pictures: each picture's
// stream time from its RTP timestamp, its due time from the fastest
// arrival of the last 5 s plus a delay that follows the measured jitter
// (8 to 250 ms; at once when that lies more than 400 ms ahead or the
// stream jumped by more than 3 s), and the queue of decoded pictures
// waiting for it (at most 30). The one playout step of the received calls
// and meetings.
#include <cstddef>
#include <cstdint>
#include <deque>

struct AVFrame;

namespace kvn::telemost {

// RTP timestamps (90 kHz, wrapping) to microseconds since the stream's
// first picture.
class PictureTimeline {
public:
    int64_t ptsUs(uint32_t timestamp);
    void forget() { extended_ = -1; }

private:
    int64_t extended_ = -1;
    uint32_t last_ = 0;
};

class PacingWindow {
public:
    // When a picture of stream time `ptsUs` decoded at `nowUs` is due:
    // never before the picture decoded ahead of it, so a burst of late
    // pictures is shown in its order.
    int64_t due(int64_t ptsUs, int64_t nowUs);
    // A new generation: the arrival window starts again (the jitter
    // estimate is kept).
    void forget()
    {
        window_.clear();
        lastDue_ = 0;
    }
    double jitterUs() const { return jitter_; }
    // The delay of the last due time, in whole milliseconds.
    int playoutMs() const { return playoutMs_; }

private:
    struct Offset {
        int64_t pts;
        int64_t offset;
    };
    std::deque<Offset> window_;  // offsets ascending from front to back
    int64_t lastPts_ = 0;
    int64_t lastDue_ = 0;
    double jitter_ = 20000;
    int playoutMs_ = 0;
};

struct PacedPicture {
    int64_t dueUs = 0;
    uint64_t generation = 0;
    AVFrame* picture = nullptr;  // owned by the queue until taken
};

// Not locked: the receiver guards it with its pacing mutex.
class PacedQueue {
public:
    static constexpr size_t kMaxWaiting = 30;

    PacedQueue() = default;
    PacedQueue(const PacedQueue&) = delete;
    PacedQueue& operator=(const PacedQueue&) = delete;
    ~PacedQueue() { clear(); }

    // In due order, after those due at the same time; with 30 waiting the
    // oldest is freed first (true then).
    bool insert(PacedPicture picture);
    bool empty() const { return queue_.empty(); }
    size_t size() const { return queue_.size(); }
    const PacedPicture& front() const { return queue_.front(); }
    // The caller owns the picture it takes.
    PacedPicture takeFront();
    void clear();

private:
    std::deque<PacedPicture> queue_;
};

}  // namespace kvn::telemost
