#pragma once
#include "sources/video_frame.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace kvn {

// The hand-off of one input's pictures from its producer threads to the GUI
// thread's snapshot and the render thread: the newest picture (latest-wins)
// or, in queued mode, up to kMaxQueued waiting pictures. Lock order:
// pullMutex, then mutex, then the buffer pool's mutex.
struct FrameFeed {
    static constexpr std::size_t kMaxQueued = 8;

    FrameFeed();

    std::mutex mutex;                // guards latest, queue and the writing of pending
    FramePtr latest;                 // empty until the first delivery
    std::atomic<std::int64_t> serial{0};  // pictures published into latest
    // Apart for every feed of the process, so a source made again for the
    // same input never repeats an identity its predecessor's picture had.
    const std::uint64_t identityBase;
    std::vector<FramePtr> queue;     // queued mode, oldest first
    std::atomic<bool> pending{false};
    std::mutex pullMutex;            // guards pull; held while it runs
    std::function<void()> pull;

    // Latest-wins: the picture replaces the newest one and drops the queue.
    void publish(FramePtr frame);
    // Queued mode: appends, keeping the newest kMaxQueued.
    void enqueue(FramePtr frame);
    FramePtr latestFrame();
    // The identity of the newest picture: unique in the process, different
    // from every earlier picture of any feed.
    std::uint64_t pictureId() const { return identityBase + std::uint64_t(serial.load()); }

    // Render thread: moves the oldest waiting picture into latest after
    // dropping all but the newest `keep` (at least 1); the surplus is added
    // to *dropped. False when nothing waits.
    bool takeQueued(std::size_t keep, std::int64_t* dropped);

    // Replaces the pull callback (empty removes it). On return no earlier
    // callback runs or will start.
    void setPull(std::function<void()> fn);

    // Render thread, flywheel frames: runs the pull callback when one is set.
    void runPull();
};

}  // namespace kvn
