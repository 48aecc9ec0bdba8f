#pragma once
// The per-frame timing records of the compositor: a ring of 2048 records
// written by the rendering thread without locks and read from any thread
// (sequence words), and the frame-interval counter with its jitter.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace kvn {

// Bits of FrameRecord flags.
enum FrameFlag : std::uint8_t {
    FrameFlywheel = 1,          // the last plan rendered again
    FrameGenlockPicture = 2,    // paced by a genlock picture
    FrameGenlockNoPicture = 4,  // a genlock frame without a picture
    FrameGenlockActive = 8,
    FrameInline = 16,           // rendered without a render thread
};

// One ring entry. Fields are relaxed atomics; `sequence` (odd while the
// writer changes the record) orders them.
struct FrameRecord {
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::int64_t> index{-1};  // position in the stream of records; -1 never written
    std::atomic<std::int64_t> t{0};       // ns, when the frame's work began
    std::atomic<std::int64_t> n{0};       // frame number
    std::atomic<float> render{0};         // ms from t to the end of rendering
    std::atomic<float> hooks{0};          // ms of the frame hooks
    std::atomic<float> other{0};          // ms of later GPU polls and tasks until the next frame
    std::atomic<float> budget{0};         // ms, 1000 / frame rate
    std::atomic<float> planAge{-1};       // ms since the plan was submitted; -1 unknown
    std::atomic<float> pictureWait{-1};   // ms since the genlock picture that paced it; -1 none
    std::atomic<std::uint32_t> droppedAndFlags{0};  // dropped in bits 0-15, flags in bits 16-23
};

// A consistent copy of a record.
struct FrameSample {
    std::int64_t index = -1;
    std::int64_t t = 0;
    std::int64_t n = 0;
    float render = 0;
    float hooks = 0;
    float other = 0;
    float budget = 0;
    float planAge = -1;
    float pictureWait = -1;
    std::uint16_t dropped = 0;
    std::uint8_t flags = 0;
};

class FrameStats {
public:
    static constexpr std::size_t kRecords = 2048;
    static constexpr std::size_t kReadable = 2032;  // readers keep clear of the writer
    static constexpr std::size_t kReserve = 1024;   // what a reader allocates for at first

    FrameStats();

    // Rendering thread only. The sample's index is ignored: records are numbered in order.
    void write(const FrameSample& sample);
    // Rendering thread only: adds to the newest record's "other" time (amounts of 0.02 ms or less are ignored).
    void addOther(double ms);

    // Records written so far.
    std::int64_t writeCount() const { return count_.load(std::memory_order_acquire); }
    const FrameRecord& record(std::int64_t index) const { return ring_[std::size_t(index) % kRecords]; }

    // Any thread: newest first, at most `max` records, none that began before `since` (ns).
    std::vector<FrameSample> read(std::size_t max = kReadable,
                                  std::int64_t since = std::numeric_limits<std::int64_t>::min()) const;
    // Any thread: the records that began at or after `cutoff` (ns), oldest first.
    std::vector<FrameSample> recordsSince(std::int64_t cutoff) const;

    // Rendering thread: counts a rendered frame at `now` and updates the jitter.
    void noteInterval(std::int64_t now, double frameRate);
    std::int64_t frames() const { return frames_.load(); }
    // Rendering thread: a frame in which nothing changed, so nothing was drawn.
    void noteUnchanged() { unchanged_.fetch_add(1, std::memory_order_relaxed); }
    // Frames noted unchanged, and frames whose rendering and hooks took longer than their budget.
    std::int64_t unchangedFrames() const { return unchanged_.load(); }
    std::int64_t lateFrames() const { return late_.load(); }
    double jitter() const { return jitter_.load(); }  // ms

private:
    std::unique_ptr<FrameRecord[]> ring_;
    std::atomic<std::int64_t> count_{0};
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::int64_t> unchanged_{0};
    std::atomic<std::int64_t> late_{0};
    std::atomic<double> jitter_{0};
    std::int64_t previousFrame_ = 0;
};

}  // namespace kvn
