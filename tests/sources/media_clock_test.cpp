// The consumer side of the media source on an injected clock: which picture
// is handed out when, what sound reaches the ring, the end and the marks.
// No media thread runs: the tests fill the queues themselves.
#include "audio/audio_ring.h"
#include "sources/media_state.h"
#include "source_test_support.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <vector>

namespace kvn::test {
namespace {

struct ClockedMedia {
    std::int64_t nowUs = 1'000'000;
    InputState input = makeInput("Video");
    MediaSource source;
    int completed = 0;

    explicit ClockedMedia(MediaOptions options = fileOptions())
        : source(input, std::move(options), [this] { return nowUs; })
    {
        source.onCompleted = [this] { ++completed; };
    }
    static MediaOptions fileOptions()
    {
        MediaOptions o;
        o.path = "clip.mp4";
        return o;
    }
    MediaSource::State& s() { return source.state(); }
    void queuePicture(int tag, std::int64_t pts) { s().videoQueue.push_back({taggedFrame(tag), pts}); }
    // Playing from `positionUs` as if the media thread had just queued the first picture.
    void playFrom(std::int64_t positionUs)
    {
        s().basePosition = positionUs;
        source.play();
        s().clockHeld = false;
        s().baseWallTime = nowUs;
    }
    void queueSound(std::int64_t ptsUs, std::int64_t ms, float value = 0.5f)
    {
        s().audioQueue.push_back({std::vector<float>(std::size_t(ms * 48 * 2), value), ptsUs});
    }
    std::uint64_t ringFrames() { return std::atomic_load(&source.audio)->available(); }
    void tick() { source.tick(double(nowUs) / 1000.0, input); }
};

TEST(MediaClock, RunsAtTheRateOnlyWhilePlayingAndNotHeld)
{
    ClockedMedia m;
    m.s().basePosition = 2'000'000;
    EXPECT_EQ(m.source.playClock(), 2'000'000);  // stopped and held
    m.source.play();
    m.nowUs += 500'000;
    EXPECT_EQ(m.source.playClock(), 2'000'000) << "held until the first picture is queued";
    m.s().clockHeld = false;
    m.s().baseWallTime = m.nowUs;
    m.nowUs += 500'000;
    EXPECT_EQ(m.source.playClock(), 2'500'000);
    m.source.setRate(2);
    m.nowUs += 500'000;
    EXPECT_EQ(m.source.playClock(), 3'500'000);
    m.source.pause();
    m.nowUs += 500'000;
    EXPECT_EQ(m.source.playClock(), 3'500'000);
    EXPECT_DOUBLE_EQ(m.source.position(), 3500);
}

TEST(MediaClock, RatesOutsideTheRangeAreClamped)
{
    for (const auto& [asked, kept] : std::vector<std::pair<double, double>>{{32, 16}, {0, 0.0625}, {-1, 0.0625}}) {
        ClockedMedia m;
        m.playFrom(0);
        m.source.setRate(asked);
        m.nowUs += 1'000'000;
        EXPECT_EQ(m.source.playClock(), std::int64_t(kept * 1'000'000)) << asked;
    }
}

TEST(MediaClock, APictureIsDueFifteenMillisecondsEarlyAndHandedOutOnce)
{
    ClockedMedia m;
    m.queuePicture(1, 0);
    m.queuePicture(2, 40'000);
    m.playFrom(0);
    EXPECT_EQ(tagOf(m.source.pullPicture(0)), 1);
    EXPECT_EQ(m.source.pullPicture(0), nullptr) << "already shown";
    EXPECT_EQ(m.source.pullPicture(37'000), nullptr) << "the shown one stays until the next is due";
    EXPECT_EQ(tagOf(m.source.pullPicture(39'000)), 2) << "the next is due within 2 ms";
    m.source.state().videoQueue.clear();
    m.queuePicture(3, 65'000);  // a late decoder: nothing waits behind the shown picture
    EXPECT_EQ(m.source.pullPicture(49'000), nullptr) << "16 ms before its time";
    EXPECT_EQ(tagOf(m.source.pullPicture(50'000)), 3) << "15 ms before its time";
    bool exhausted = false;
    m.source.pullPicture(65'000, &exhausted);
    EXPECT_TRUE(exhausted) << "the last picture is shown and its time has come";
    EXPECT_EQ(m.s().droppedPictures, 0);
}

// A clip at the frame rate, started on a tick: its pictures fall on the
// frame grid, and ticks a few microseconds either side of it (the moment
// is read a little after the frame's) still show every picture once.
TEST(MediaClock, AClipAtTheFrameRateShowsEveryPictureThoughTicksJitter)
{
    ClockedMedia m;
    for (int i = 0; i < 12; ++i)
        m.queuePicture(i + 1, i * 40'000);
    m.playFrom(0);
    const std::int64_t start = m.nowUs;
    const std::int64_t jitterUs[] = {0, -5, 3, -40, 0, -1, 250, -300, 7, -2, 1, -900};
    std::vector<int> shown;
    for (int i = 0; i < 12; ++i) {
        m.nowUs = start + i * 40'000 + jitterUs[i];
        m.tick();
        shown.push_back(tagOf(m.source.feed->latestFrame()));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(m.s().droppedPictures, 0);
}

// A loop whose ticks fall a little before the frame grid: the last picture
// is shown early, and the next pass (read ahead by the media thread) starts
// on the tick after it, with no picture repeated or passed over.
TEST(MediaClock, ALoopStartsItsNextPassOnTheTickAfterTheLastPicture)
{
    for (const std::int64_t earlyUs : {0, 1'000, 1'900}) {
        ClockedMedia m;
        m.input.loop = true;
        for (int i = 0; i < 5; ++i)
            m.queuePicture(i + 1, i * 40'000);
        m.s().inputEndGeneration = m.s().generation.load();
        m.playFrom(0);
        for (int i = 0; i < 5; ++i)
            m.s().nextPassPictures.push_back({taggedFrame(11 + i), i * 40'000});
        m.s().nextPassFrom = 0;
        m.s().nextPassGeneration = m.s().generation.load();
        const std::int64_t start = m.nowUs;
        std::vector<int> shown;
        for (int i = 0; i < 8; ++i) {
            m.nowUs = start + i * 40'000 - (i > 0 ? earlyUs : 0);
            m.tick();
            shown.push_back(tagOf(m.source.feed->latestFrame()));
        }
        EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 11, 12, 13})) << earlyUs << " us early";
        EXPECT_EQ(m.s().droppedPictures, 0) << earlyUs << " us early";
        EXPECT_FALSE(m.s().seekRequested) << "no seek: the pass read ahead was taken over";
    }
}

TEST(MediaClock, ALateTickShowsThePictureOfItsFramesMoment)
{
    // Pictures every 40 ms; the frame due at 40 ms is ticked 40 ms late,
    // when the clock has reached the picture of 80 ms: it shows the picture
    // of 40 ms, as a tick on time would have.
    ClockedMedia m;
    for (int i = 0; i < 4; ++i)
        m.queuePicture(i + 1, i * 40'000);
    m.playFrom(0);
    m.tick();
    EXPECT_EQ(tagOf(m.source.feed->latestFrame()), 1);
    m.nowUs += 80'000;
    m.source.tickLateUs = 40'000;
    m.tick();
    EXPECT_EQ(tagOf(m.source.feed->latestFrame()), 2);
    m.source.tickLateUs = 0;
    m.tick();
    EXPECT_EQ(tagOf(m.source.feed->latestFrame()), 3) << "the frame due now";
}

TEST(MediaClock, PicturesPassedOverCountAsDroppedOnlyWhilePlaying)
{
    for (const bool playing : {true, false}) {
        ClockedMedia m;
        for (int i = 0; i < 4; ++i)
            m.queuePicture(i, i * 40'000);
        if (playing)
            m.playFrom(0);
        EXPECT_EQ(tagOf(m.source.pullPicture(120'000)), 3);
        EXPECT_EQ(m.s().droppedPictures, playing ? 3 : 0);
    }
}

TEST(MediaClock, ASeekWhilePausedShowsThePictureThereAndKeepsTheClock)
{
    ClockedMedia m;
    m.source.seek(6000);
    EXPECT_TRUE(m.s().seekRequested);
    EXPECT_EQ(m.s().seekTarget, 6'000'000);
    // The media thread queues the picture at the target and releases the hold.
    m.queuePicture(7, 6'000'000);
    m.s().clockHeld = false;
    m.nowUs += 2'000'000;
    m.tick();
    EXPECT_EQ(tagOf(m.source.feed->latestFrame()), 7);
    EXPECT_EQ(m.source.playClock(), 6'000'000);
}

TEST(MediaClock, SeeksClampTheirTarget)
{
    for (const auto& [ms, us] : std::vector<std::pair<double, std::int64_t>>{{-500, 0}, {1e300, 10'000'000'000'000'000}}) {
        ClockedMedia m;
        m.source.seek(ms);
        EXPECT_EQ(m.s().seekTarget, us) << ms;
    }
}

TEST(MediaSound, IsWrittenInStepWithTheClockTrimmedOrDropped)
{
    ClockedMedia m;
    m.playFrom(1'000'000);
    m.queueSound(1'000'000 - 150'000, 100);  // ended 50 ms ago
    m.queueSound(1'000'000 - 30'000, 100);   // began 30 ms ago
    m.queueSound(1'000'000 + 150'000, 100);  // 150 ms ahead
    m.source.pumpAudio();
    EXPECT_EQ(m.ringFrames(), 70u * 48) << "the late chunk goes, the next loses its first 30 ms";
    ASSERT_EQ(m.s().audioQueue.size(), 1u) << "the chunk far ahead waits";
    m.nowUs += 60'000;
    m.source.pumpAudio();
    EXPECT_EQ(m.ringFrames(), 170u * 48);
}

TEST(MediaSound, NothingIsWrittenAtAnotherRateAndPassedSoundGoes)
{
    ClockedMedia m;
    m.playFrom(0);
    m.source.setRate(2);
    for (int i = 0; i < 10; ++i)
        m.queueSound(i * 100'000, 100);
    m.nowUs += 200'000;  // the clock stands at 400 ms
    m.source.pumpAudio();
    EXPECT_EQ(m.ringFrames(), 0u);
    EXPECT_EQ(m.s().audioQueue.front().pts, 300'000) << "sound the clock passed is gone";
    m.source.setRate(1);
    m.source.pumpAudio();
    EXPECT_GT(m.ringFrames(), 0u) << "back at rate 1 sound resumes at the clock";
    EXPECT_LE(m.ringFrames(), 48u * (100 + 120 + 10));
}

TEST(MediaEnd, AMarkOutPausesOnceAndReportsOnceOrLoopsToTheMarkIn)
{
    for (const bool loop : {false, true}) {
        ClockedMedia m;
        m.input.markIn = 1000;
        m.input.markOut = 5000;
        m.input.loop = loop;
        m.playFrom(1'000'000);
        m.tick();
        m.nowUs += 4'000'000;
        m.tick();
        m.tick();
        if (loop) {
            EXPECT_TRUE(m.source.isPlaying());
            EXPECT_TRUE(m.s().seekRequested);
            EXPECT_EQ(m.s().seekTarget, 1'000'000);
            EXPECT_EQ(m.completed, 0);
        } else {
            EXPECT_FALSE(m.source.isPlaying());
            EXPECT_EQ(m.completed, 1);
            EXPECT_DOUBLE_EQ(m.source.position(), 5000);
        }
    }
}

// A looping clip of 25 pictures a second in a show of 50 frames a second:
// the last picture stands its 40 ms and the first comes back on the frame
// grid; one the reader brings too late starts the clock anew instead.
TEST(MediaEnd, ALoopKeepsTheLastPicturesSpanAndTheFrameGrid)
{
    struct Case {
        const char* what;
        std::int64_t queuedAtMs;  // after the loop's tick, when the reader brings picture 11
        std::int64_t firstShownMs, secondShownMs;  // ticks after the loop's tick
    };
    const Case cases[] = {
        {"the first picture in time", 3, 40, 80},
        {"the first picture 10 ms after its time, shown at once, the grid kept", 50, 60, 80},
        {"the first picture too late for the grid", 160, 160, 200},
    };
    for (const Case& c : cases) {
        ClockedMedia m;
        m.input.loop = true;
        for (int i = 0; i < 3; ++i)
            m.queuePicture(i + 1, i * 40'000);
        m.playFrom(0);
        m.s().ended = true;
        for (int t = 0; t < 80; t += 20, m.nowUs += 20'000)
            m.tick();
        m.tick();  // 80 ms: the last picture, and the loop
        ASSERT_EQ(tagOf(m.source.feed->latestFrame()), 3) << c.what;
        ASSERT_TRUE(m.s().seekRequested) << c.what;
        const std::int64_t loopTick = m.nowUs;
        const auto at = [&](std::int64_t ms) { return loopTick + ms * 1000; };
        std::vector<std::int64_t> shown;  // ms after the loop's tick
        for (std::int64_t ms = 20; ms <= 200; ms += 20) {
            if (ms - 20 < c.queuedAtMs && c.queuedAtMs <= ms) {
                m.nowUs = at(c.queuedAtMs);
                std::lock_guard lock(m.s().mutex);
                m.s().seekRequested = false;
                m.queuePicture(11, 0);
                m.queuePicture(12, 40'000);
                m.source.releaseClockHold();
            }
            m.nowUs = at(ms);
            if (ms == 20)
                EXPECT_DOUBLE_EQ(m.source.position(), 100) << c.what << ": the end still shows";
            const FramePtr before = m.source.feed->latestFrame();
            m.tick();
            if (m.source.feed->latestFrame() != before)
                shown.push_back(ms);
        }
        EXPECT_EQ(shown, (std::vector<std::int64_t>{c.firstShownMs, c.secondShownMs})) << c.what;
        EXPECT_EQ(m.s().droppedPictures, 0) << c.what;
    }
}

// A looping clip at the show's rate (25 pictures a second, ticks every
// 40 ms, 10 ms after each picture's time): the loop starts at the tick that
// shows the last picture, once the media thread has read the file to its
// end, so every picture of every pass stands one tick and none is passed
// over at the loop.
TEST(MediaEnd, ALoopOfAClipAtTheFrameRateShowsEveryPictureOnce)
{
    ClockedMedia m;
    m.input.loop = true;
    const auto queuePass = [&] {
        for (int i = 0; i < 5; ++i)
            m.queuePicture(i + 1, i * 40'000);
        m.s().inputEndGeneration = m.s().generation.load();  // read to its end
    };
    queuePass();
    m.playFrom(0);
    m.nowUs += 10'000;
    std::vector<int> shown;
    for (int t = 0; t < 15; ++t, m.nowUs += 40'000) {
        if (m.s().seekRequested) {
            std::lock_guard lock(m.s().mutex);
            m.s().seekRequested = false;
            queuePass();
            m.source.releaseClockHold();
        }
        m.tick();
        shown.push_back(tagOf(m.source.feed->latestFrame()));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m.s().droppedPictures, 0);
}

// A looping file: the mix reads 10 ms a step and hears every 10 ms chunk of
// one pass, then of the next, with nothing lost or missing at the loop,
// whenever the reader brings the next pass in time. With pictures, the
// sound written ahead of the last one is heard out as well, and a sound
// longer than the pictures lets the last one stand until it ends.
TEST(MediaEnd, ALoopPlaysOutTheSoundWrittenAheadAndFollowsItWithoutAGap)
{
    constexpr int kChunks = 50;  // 500 ms of sound
    const struct {
        const char* what;
        int pictures;  // every 50 ms
    } cases[] = {{"a sound file", 0}, {"pictures as long as the sound", 10}, {"pictures 50 ms shorter", 9}};
    for (const auto& c : cases) {
        // The next pass comes at once, or 40 ms later: before the last
        // picture's span has passed.
        for (const std::int64_t readerMs : {0, 40}) {
            ClockedMedia m{[&] {
                MediaOptions o = ClockedMedia::fileOptions();
                if (!c.pictures)
                    o.path = "bed.wav";
                return o;
            }()};
            m.input.loop = true;
            const auto queuePass = [&] {
                for (int i = 0; i < c.pictures; ++i)
                    m.queuePicture(i + 1, i * 50'000);
                for (int i = 0; i < kChunks; ++i)
                    m.queueSound(i * 10'000, 10, float(i + 1));
            };
            queuePass();
            m.playFrom(0);
            const std::shared_ptr<AudioRing> ring = std::atomic_load(&m.source.audio);
            std::vector<int> heard;
            int short_reads = 0;
            std::int64_t loopAt = -1;
            for (int step = 0; step < 80; ++step) {
                m.nowUs += 10'000;
                if (loopAt >= 0 && m.s().seekRequested && m.nowUs >= loopAt + readerMs * 1000) {
                    std::lock_guard lock(m.s().mutex);
                    m.s().seekRequested = false;
                    queuePass();
                    m.source.releaseClockHold();
                }
                m.source.pumpAudio();
                {
                    // As the media thread finds the end.
                    std::lock_guard lock(m.s().mutex);
                    const auto& pictures = m.s().videoQueue;
                    if (m.s().audioQueue.empty() && !m.s().seekRequested &&
                        (pictures.empty() ||
                         (pictures.size() == 1 && pictures.front().pts == m.s().lastShownPts)))
                        m.s().ended = true;
                }
                m.tick();
                if (loopAt < 0 && m.s().seekRequested)
                    loopAt = m.nowUs;
                std::vector<float> block(480 * 2);
                if (ring->read(block.data(), 480) == 480)
                    heard.push_back(int(block[0]));
                else
                    ++short_reads;
            }
            ASSERT_GE(loopAt, 0) << c.what << ", reader after " << readerMs << " ms";
            std::vector<int> expected;
            for (std::size_t i = 0; i < heard.size(); ++i)
                expected.push_back(int(i % kChunks) + 1);
            EXPECT_EQ(heard, expected) << c.what << ", reader after " << readerMs << " ms";
            EXPECT_EQ(short_reads, 0) << c.what << ", reader after " << readerMs << " ms";
            EXPECT_EQ(m.s().droppedPictures, 0) << c.what;
        }
    }
}

// A sound file paused and played again: the sound stops with the pause
// (the 120 ms written ahead is not heard after it) and starts again where
// it stopped, in step with the clock (the mix reads 10 ms a step; what it
// hears is the 10 ms chunk's number, 0 for nothing).
TEST(MediaSound, APauseStopsTheSoundAndPlayResumesItInStep)
{
    ClockedMedia m{[] {
        MediaOptions o;
        o.path = "bed.wav";
        return o;
    }()};
    for (int i = 0; i < 100; ++i)
        m.queueSound(i * 10'000, 10, float(i + 1));
    m.playFrom(0);
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&m.source.audio);
    std::vector<int> heard;
    for (int step = 0; step < 50; ++step) {
        if (step == 20)
            m.source.pause();
        if (step == 35)
            m.source.play();
        m.source.pumpAudio();
        std::vector<float> block(480 * 2);
        heard.push_back(ring->read(block.data(), 480) == 480 ? int(block[0]) : 0);
        m.nowUs += 10'000;
    }
    std::vector<int> expected;
    for (int step = 0; step < 50; ++step)
        expected.push_back(step < 20 ? step + 1 : step < 35 ? 0 : step - 15 + 1);
    EXPECT_EQ(heard, expected);
}

// Paused while the loop waits, the clip stands at its mark-in.
TEST(MediaEnd, APauseWhileALoopWaitsStandsAtTheMarkIn)
{
    ClockedMedia m;
    m.input.loop = true;
    m.input.markIn = 500;
    m.queuePicture(1, 9'960'000);
    m.queuePicture(2, 10'000'000);
    m.playFrom(9'960'000);
    m.s().ended = true;
    m.tick();
    m.nowUs += 40'000;
    m.tick();
    ASSERT_TRUE(m.s().seekRequested);
    m.source.pause();
    m.nowUs += 1'000'000;
    EXPECT_DOUBLE_EQ(m.source.position(), 500);
    m.source.play();
    m.s().clockHeld = false;
    m.s().baseWallTime = m.nowUs;
    m.nowUs += 100'000;
    EXPECT_DOUBLE_EQ(m.source.position(), 600) << "on from the mark-in";
}

TEST(MediaEnd, AMarkOutBeforeTheMarkInCountsAsNone)
{
    ClockedMedia m;
    m.input.markIn = 4000;
    m.input.markOut = 2000;
    m.input.loop = true;
    m.playFrom(4'000'000);
    m.queuePicture(1, 4'000'000);
    m.tick();
    m.nowUs += 1'000'000;
    m.tick();
    EXPECT_FALSE(m.s().seekRequested) << "no endless seeking back to the mark-in";
    EXPECT_TRUE(m.source.isPlaying());
}

TEST(MediaEnd, TheEndReportsOnceAndPlayStartsAgainFromTheMarkIn)
{
    ClockedMedia m;
    m.input.markIn = 1500;
    m.queuePicture(1, 9'960'000);
    m.playFrom(9'960'000);
    m.s().ended = true;  // the media thread found the end of the input
    m.tick();
    m.tick();
    EXPECT_EQ(m.completed, 1);
    EXPECT_FALSE(m.source.isPlaying());
    ASSERT_EQ(m.s().videoQueue.size(), 1u) << "the last picture stays queued";
    m.source.play();
    EXPECT_TRUE(m.source.isPlaying());
    EXPECT_TRUE(m.s().seekRequested);
    EXPECT_EQ(m.s().seekTarget, 1'500'000);
}

TEST(MediaEnd, SeekAndItemChangeEmptyTheRingThroughItsReader)
{
    ClockedMedia m;
    m.playFrom(0);
    m.queueSound(0, 100);
    m.source.pumpAudio();
    ASSERT_GT(m.ringFrames(), 0u);
    m.source.seek(3000);
    EXPECT_EQ(m.ringFrames(), 0u);
    m.queueSound(3'000'000, 100);
    m.s().clockHeld = false;
    m.s().baseWallTime = m.nowUs;
    m.source.pumpAudio();
    ASSERT_GT(m.ringFrames(), 0u);
    m.source.switchTo("other.mp4", true);
    EXPECT_EQ(m.ringFrames(), 0u);
    EXPECT_TRUE(m.s().reopenRequested);
    EXPECT_EQ(m.s().currentPath, "other.mp4");
}

std::vector<QString>* warnings = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && warnings)
        warnings->push_back(text);
}

TEST(MediaEnd, FallingBehindIsReportedOnceAboveFivePercent)
{
    std::vector<QString> seen;
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    ClockedMedia m;
    m.input.fps = 50;
    m.input.title = "Clip";
    m.playFrom(0);
    m.tick();  // opens the window
    // Passed over among the pictures that came due, one set: 12 of 250 is under 5 %.
    for (const int dropped : {12, 13, 13}) {
        m.s().droppedPictures += dropped;
        m.s().duePictures += 250;
        m.nowUs += 5'000'000;
        m.tick();
    }
    qInstallMessageHandler(previous);
    warnings = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Video Clip: decoding falls behind, 13 of 250 pictures passed over in 5 s ()");
}

}  // namespace
}  // namespace kvn::test
