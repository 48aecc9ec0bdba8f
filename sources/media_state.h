#pragma once
// What a MediaSource's media thread, the GUI thread and the render thread
// share (private to the media source files and their tests).
//
// `mutex` guards the three queues and the next pass's, unheardSound,
// currentPath, lastShownPts, writtenSoundEnd, decoderInfo, the live-queue
// counters and every rise of `generation`; it is held only for queue and
// member work, never while demuxing, decoding or delivering. The clock
// members and flags are atomics read without it. endHandled and the falls-behind watch belong to the GUI
// thread.
#include "sources/media_source.h"
#include "sources/video_frame.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn {

// "No time" for media timestamps in microseconds.
inline constexpr std::int64_t kNoTime = INT64_MIN;

struct QueuedPicture {
    FramePtr picture;
    std::int64_t pts = kNoTime;
};

struct QueuedSound {
    std::vector<float> samples;  // interleaved, 48 kHz, `channels` wide
    std::int64_t pts = kNoTime;  // of the first frame
};

struct MediaSource::State {
    // Timing constants of the consumer side, in microseconds.
    static constexpr std::int64_t kEarlyUs = 15000;        // a picture is due this early
    // The next picture this close counts as due: a tick's moment is read a
    // little after its frame's, so on a clip at the frame rate the pictures
    // fall on the frame grid and a few microseconds would pass one over.
    static constexpr std::int64_t kNextDueSlackUs = 2000;
    static constexpr std::int64_t kSoundAheadUs = 120000;  // sound written at most this far ahead
    static constexpr std::int64_t kSoundLateUs = 40000;    // a chunk ending this late is dropped
    static constexpr std::int64_t kSoundCutUs = 20000;     // a chunk starting this late is cut
    static constexpr std::int64_t kLoopLateUs = 100000;    // a loop's restart this late starts from now
    static constexpr double kSlowestRate = 0.0625;
    static constexpr double kFastestRate = 16;

    MediaOptions options;
    std::function<std::int64_t()> steadyUs;
    std::atomic<int> channels{2};  // width of the queued sound

    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;

    std::deque<FramePtr> liveQueue;
    int livePushes = 0;
    int livePulls = 0;
    bool liveFast = false;
    std::deque<QueuedPicture> videoQueue;  // decoding order
    std::deque<QueuedSound> audioQueue;
    // Sound written to the ring that the clock has not yet passed: a pause
    // takes it back.
    std::deque<QueuedSound> unheardSound;

    std::atomic<bool> seekRequested{false};
    std::atomic<std::int64_t> seekTarget{0};
    std::atomic<bool> reopenRequested{false};
    // The last open of a file failed: it waits for Play or Restart to try
    // again (a file put back, or written to its end, then plays).
    std::atomic<bool> openFailed{false};
    std::string currentPath;

    // The play clock.
    std::atomic<bool> playing{false};
    std::atomic<bool> clockHeld{true};
    std::atomic<std::int64_t> basePosition{0};
    std::atomic<std::int64_t> baseWallTime{0};
    std::atomic<double> rate{1.0};
    std::atomic<double> durationMs{0};
    // A loop starts the clock again from the mark-in at the moment the
    // clip's end falls (its last picture shown for its whole span), so the
    // pictures stay on the frame grid; until then the clock reads before
    // the mark-in and the position near `loopEndUs`. kNoTime: no loop waits.
    std::atomic<std::int64_t> resumeAt{kNoTime};
    std::atomic<std::int64_t> loopEndUs{kNoTime};

    // The start of a loop's next pass, read ahead by the media thread once
    // the file's end is found (from `nextPassFrom`, for `nextPassGeneration`),
    // so the pass starts on time however busy the machine; a loop takes it
    // over in place of a seek (`adoptedGeneration`: the generation it began).
    std::deque<QueuedPicture> nextPassPictures;
    std::deque<QueuedSound> nextPassSound;
    std::int64_t nextPassFrom = kNoTime;
    std::int64_t nextPassGeneration = -1;
    std::atomic<std::int64_t> adoptedGeneration{-1};

    std::atomic<bool> ended{false};
    // The generation whose file the media thread has read and decoded to
    // its end (its last picture queued); -1: none.
    std::atomic<std::int64_t> inputEndGeneration{-1};
    std::atomic<bool> loop{false};
    std::atomic<std::int64_t> generation{0};
    std::int64_t lastShownPts = kNoTime;
    std::int64_t shownSpanUs = 0;  // how long the last picture shown stands
    std::int64_t writtenSoundEnd = kNoTime;  // where the sound written to the ring ends
    bool endHandled = false;

    std::atomic<std::int64_t> droppedPictures{0};
    // Pictures that came due while playing: shown or passed over (the set
    // the falls-behind warning counts the passed-over ones in).
    std::atomic<std::int64_t> duePictures{0};
    std::string decoderInfo;
    double behindWindowStartMs = 0;
    std::int64_t behindWindowDrops = 0;
    std::int64_t behindWindowDue = 0;
    bool behindReported = false;

    // Network link figures; srtSince 0 = none.
    std::atomic<std::int64_t> srtSince{0};
    std::atomic<std::int64_t> receivedBytes{0};
    std::atomic<double> receiveMbps{-1};
    std::atomic<double> lossPct{-1};
    std::atomic<double> rttMs{-1};

    std::int64_t now() const { return steadyUs(); }
};

}  // namespace kvn
