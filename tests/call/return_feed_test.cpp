// The return feed's frame hook on an injected clock and a fake read-back:
// pictures paced to each call's rate, black for "None", misses counted;
// the media settings a call's record gives.
#include "meetings/call/media_settings.h"
#include "meetings/call/return_feed.h"
#include "meetings/call/session.h"
#include "model/input_source.h"

#include <gtest/gtest.h>

namespace kvn::call {
namespace {

// Steps a ReturnFeed by hand and checks what reaches a call's session. Time is the fixture's `now`
// in microseconds, the picture source is a fake pollCapture that answers with readBackReady, and
// results are read from the session's picturesOffered and the counters forget() hands back. SetUp
// gives the feed its clock and ports, use() then puts in the one entry, and a test runs frames,
// moving `now` on after each. The tests on stamps and media settings need no fixture and compare
// plain functions with worked values.
class ReturnFeedHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = Session::create("guest", 1, MediaSpec{}, {}, CallNet{});
        feed.setClock([this] { return now; });
        meeting::ReturnPorts ports;
        ports.pollCapture = [this](const std::string& name, const ViewKind&, int width, int height,
                                   std::vector<std::uint8_t>& pixels) {
            ++polls;
            lastCapture = name;
            // One full-size plane and two of a quarter each: 320x180 makes 86400 bytes. They are
            // filled even when the answer is false, so a miss rests on the returned value alone.
            pixels.assign(std::size_t(width) * std::size_t(height) * 3 / 2, 100);
            return readBackReady;
        };
        feed.setPorts(ports);
    }
    // The pacing test has already closed its last session by now, so close() has to bear a second
    // call.
    void TearDown() override { session->close(); }
    void use(bool none, int fps)
    {
        ReturnEntry entry;
        entry.inputKey = "guest";
        entry.captureName = "call:guest";
        // The entry keeps the session of this moment; a test that makes a new session must call
        // use() again, or the pictures go on to the old one.
        entry.session = session;
        entry.none = none;
        entry.width = 320;
        entry.height = 180;
        entry.fps = fps;
        feed.replace({entry}, 0.0);
    }
    std::uint64_t offered() const { return session->counters().picturesOffered.load(); }

    ReturnFeed feed;
    std::shared_ptr<Session> session;
    std::int64_t now = 5000000000;
    int polls = 0;
    bool readBackReady = true;
    std::string lastCapture;
};

TEST_F(ReturnFeedHook, PicturesFollowTheCallsRateEvenlySpread)
{
    const struct {
        int fps;
        double engineFps;
        std::uint64_t sent;  // of every `frames` engine frames
        int frames;
    } cases[] = {{30, 50, 30, 50}, {30, 60, 30, 60}, {60, 60, 60, 60}, {60, 30, 30, 30}, {1, 25, 1, 25}};
    for (const auto& c : cases) {
        session = Session::create("guest", 1, MediaSpec{}, {}, CallNet{});
        use(false, c.fps);
        // Cut to whole microseconds: 60 fps gives 16666, so 60 frames span 999960 us, slightly
        // under a second.
        const auto periodUs = std::int64_t(1000000 / c.engineFps);
        for (int frame = 0; frame < c.frames; ++frame, now += periodUs)
            feed.onFrame(frame, c.engineFps);  // settles the credit held at the start
        const std::uint64_t before = offered();
        int skippedInRow = 0, mostSkippedInRow = 0;
        for (int frame = 0; frame < c.frames; ++frame, now += periodUs) {
            const std::uint64_t was = offered();
            feed.onFrame(frame, c.engineFps);
            // An unchanged counter means the frame was passed over; a sent one ends the run of
            // skips.
            skippedInRow = offered() == was ? skippedInRow + 1 : 0;
            mostSkippedInRow = std::max(mostSkippedInRow, skippedInRow);
        }
        EXPECT_EQ(offered() - before, c.sent) << c.fps << " fps under " << c.engineFps;
        // From half the engine's rate upwards an even spread never skips two frames in a row: 30
        // under 50 qualifies (60 >= 50). 1 under 25 does not, as it skips 24 between pictures.
        if (c.fps * 2 >= c.engineFps)
            EXPECT_LE(mostSkippedInRow, 1) << c.fps << " fps under " << c.engineFps;
        session->close();
    }
    EXPECT_EQ(lastCapture, "call:guest");
}

TEST_F(ReturnFeedHook, NoneSendsBlackEveryHalfSecondWithoutCapturing)
{
    use(true, 30);
    // Eleven frames 100 ms apart cover 0 to 1000 ms with both ends, which is what makes the third
    // black picture due.
    for (int frame = 0; frame <= 10; ++frame, now += 100000)
        feed.onFrame(frame, 30);
    EXPECT_EQ(offered(), 3u);  // at 0, 500 and 1000 ms
    EXPECT_EQ(polls, 0);
    const ReturnFeed::Counters counters = feed.forget("guest");
    // Black pictures are offered to the session but stay out of the feed's own frame count.
    EXPECT_EQ(counters.frames, 0u);
    EXPECT_EQ(counters.captureMisses, 0u);

    ReturnPicture black;
    fillBlack(black, 4, 2);
    // 4x2 pixels give eight brightness bytes of 16, then two colour planes of 2x1 at 128.
    EXPECT_EQ(black.pixels, (std::vector<std::uint8_t>{16, 16, 16, 16, 16, 16, 16, 16, 128, 128, 128, 128}));
}

TEST_F(ReturnFeedHook, MissesAreCountedAndNothingSent)
{
    use(false, 30);
    readBackReady = false;
    for (int frame = 0; frame < 5; ++frame, now += 33333)
        feed.onFrame(frame, 30);
    EXPECT_EQ(offered(), 0u);
    // forget() returns the counters and drops the entry with its state, so they are taken once and
    // kept; a second call gives zeros.
    const ReturnFeed::Counters counters = feed.forget("guest");
    EXPECT_EQ(counters.frames, 5u);
    EXPECT_EQ(counters.captureMisses, 5u);
    EXPECT_TRUE(feed.entries.empty());
    EXPECT_EQ(feed.forget("guest").frames, 0u);  // no state left
}

// A read-back the GPU finishes between frames goes to the encoder at once,
// not with the next frame, and the frame after it counts no miss for it.
TEST_F(ReturnFeedHook, AReadBackBetweenFramesGoesAtOnce)
{
    use(false, 60);
    for (int frame = 0; frame < 3; ++frame, now += 16667) {
        readBackReady = false;
        feed.onFrame(frame, 60);  // the frame's own picture is not read back yet
        // onFrame adds nothing by itself here: the count still equals the number of earlier
        // frames, so the rise checked below comes from onReadBack alone.
        EXPECT_EQ(offered(), std::uint64_t(frame));
        readBackReady = true;
        feed.onReadBack();
        EXPECT_EQ(offered(), std::uint64_t(frame + 1)) << "sent before the next frame";
    }
    const ReturnFeed::Counters counters = feed.forget("guest");
    EXPECT_EQ(counters.frames, 3u);
    EXPECT_EQ(counters.captureMisses, 1u) << "only the first frame, before which nothing came";
}

TEST(ReturnFeedPacing, StampsKeepToTheFrameGrid)
{
    const double period = 20000;
    EXPECT_DOUBLE_EQ(smoothedStampUs(-1, 1e6, period), 1e6);                  // the first
    EXPECT_DOUBLE_EQ(smoothedStampUs(1e6, 1e6 + 21000, period), 1020020.0);   // one period on, 2 % of the jitter
    // The grid point is 1020000 and the clock reads 1005000, so 2 % of -15000 takes off 300.
    EXPECT_DOUBLE_EQ(smoothedStampUs(1e6, 1e6 + 5000, period), 1019700.0);    // at least one period
    // Five periods have gone by; the stamp takes the clock as it is instead of creeping towards it
    // by 2 % a frame.
    EXPECT_DOUBLE_EQ(smoothedStampUs(1e6, 1e6 + 100000, period), 1100000.0);  // a stall: starts again
}

TEST(CallMediaSettings, RecordsGiveTheMediaOfTheCall)
{
    // The size comes from the first "NNNp" in the text unless returnResolution gives a usable one,
    // and the rate from the digits directly before "kbps" in either case: "12 34kbps" reads 34,
    // which is raised to 50. Without such a rate it is 1200. "0x720" is refused as a pair, leaving
    // the text's 1280x720, and 120 fps is held to 60.
    const struct {
        const char* bandwidth;
        const char* returnResolution;
        int returnKbps, returnFps;
        int width, height, kbps, fps;
    } cases[] = {
        {"HD 1080p 4000 Kbps", "", 0, 30, 1920, 1080, 4000, 30},
        {"Low 360p 600 kbps", "", 0, 30, 640, 360, 600, 30},
        {"1080p and 360p", "", 0, 30, 1920, 1080, 1200, 30},
        {"HD 1080p 4000 Kbps", "1280x720", 0, 30, 1280, 720, 4000, 30},
        {"Default 720p 1200 Kbps", "5000x5000", 0, 0, 3840, 2160, 1200, 30},
        {"Default 720p 1200 Kbps", "0x720", 10, 120, 1280, 720, 50, 60},
        {"Tiny 240p 99999999999 Kbps", "", 0, 30, 426 & ~1, 240, 20000, 30},
        {"Low 360p 12 34kbps", "", 0, 30, 640, 360, 50, 30},
        {"x500\tKBPS", "", 0, 30, 1280, 720, 500, 30},
        {"720p 800 kb/s", "", 0, 30, 1280, 720, 1200, 30},
    };
    for (const auto& c : cases) {
        CallSource record;
        record.bandwidth = c.bandwidth;
        record.returnResolution = c.returnResolution;
        record.returnKbps = c.returnKbps;
        record.returnFps = c.returnFps;
        const MediaSpec media = mediaSpecFor(record);
        EXPECT_EQ(media.returnWidth, c.width) << c.bandwidth << " " << c.returnResolution;
        EXPECT_EQ(media.returnHeight, c.height) << c.bandwidth << " " << c.returnResolution;
        EXPECT_EQ(media.returnKbps, c.kbps) << c.bandwidth << " " << c.returnResolution;
        EXPECT_EQ(media.returnFps, c.fps) << c.bandwidth << " " << c.returnResolution;
    }
    // A show's text of a million digits reads as the largest rate (it once
    // overflowed the stack).
    CallSource digits;
    digits.bandwidth = std::string(1000000, '7') + " Kbps";
    digits.returnKbps = 0;  // from the bandwidth
    EXPECT_EQ(mediaSpecFor(digits).returnKbps, 20000);
    // No record at all gives the same settings as a default MediaSpec.
    EXPECT_EQ(mediaSpecFor(std::nullopt), MediaSpec{});
    CallSource empty;
    // Emptied names stand for the defaults, not for "None".
    empty.videoSource.clear();
    empty.audioSource.clear();
    EXPECT_EQ(mediaSpecFor(empty).returnVideo, "Output 1");
    EXPECT_EQ(mediaSpecFor(empty).returnAudio, "Master");
}

TEST(CallMediaSettings, ACallOutSendsWhatTheHostAsksWithinLimits)
{
    // 1e300 does not fit an int, so the limits have to apply before the conversion. Too small but
    // positive values are raised (0.5 fps to 1), while zero, negative or non-number values give
    // the defaults; a height of 0 discards the width of 641 with it.
    const struct {
        const char* wishes;
        int width, height, kbps, fps;
    } cases[] = {
        {R"({"width":640,"height":360,"fps":25,"maxKbps":800})", 640, 360, 800, 25},
        {R"({"width":1e300,"height":1e300,"fps":1e300,"maxKbps":1e300})", 3840, 2160, 20000, 60},
        {R"({"width":1,"height":1,"fps":0.5,"maxKbps":1})", 160, 90, 50, 1},
        {R"({"width":641,"height":0,"fps":-3,"maxKbps":"fast"})", 1280, 720, 1200, 30},
        {"not json", 1280, 720, 1200, 30},
    };
    for (const auto& c : cases) {
        const MediaSpec media = clientMediaFor(CallSource{}, c.wishes);
        EXPECT_EQ(media.returnWidth, c.width) << c.wishes;
        EXPECT_EQ(media.returnHeight, c.height) << c.wishes;
        EXPECT_EQ(media.returnKbps, c.kbps) << c.wishes;
        EXPECT_EQ(media.returnFps, c.fps) << c.wishes;
        EXPECT_EQ(media.guestKbps, 0) << "a call out asks nothing of the host";
    }
}

}  // namespace
}  // namespace kvn::call
