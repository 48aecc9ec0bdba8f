// The session list and the picture path of an outputs façade, over a fake
// compositor, a fake audio engine and a clock of the test's own.
#include "outputs/encoder/sink.h"
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/capture_host.h"
#include "outputs/encoder/encoder_choice.h"
#include "outputs/encoder/session.h"
#include "outputs/outputs.h"
#include "session_fixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kvn::test {

class FakeCaptures : public CaptureHost {
public:
    int takeCaptures(const std::string&, const ViewKind&, int, int, CaptureFormat, const Compositor::SurfaceSink&,
                     std::int64_t) override
    {
        return -1;  // no capture surfaces
    }
    int drainCapture(const std::string& name, const ViewKind&, int width, int height, CaptureFormat format,
                     const Compositor::PixelSink& sink, std::int64_t) override
    {
        drains.push_back(name);
        const std::size_t area = std::size_t(width) * std::size_t(height);
        // UYVY takes two bytes a pixel, the other case one and a half: a 64x36 picture has 2304
        // pixels, so 4608 or 3456 bytes.
        std::vector<std::uint8_t> pixels(format == CaptureFormat::Uyvy ? area * 2 : area * 3 / 2, 64);
        sink(pixels, age);
        return 1;
    }
    void dropCapture(const std::string& name) override { dropped.push_back(name); }
    std::int64_t frameMomentUs() const override { return momentUs; }
    bool gpuSurfaces() const override
    {
        if (throwOnGpuQuery)
            throw std::runtime_error("no device");
        return surfaces;
    }

    std::vector<std::string> drains;
    std::vector<std::string> dropped;
    int age = 0;
    std::int64_t momentUs = 0;
    bool surfaces = false;
    bool throwOnGpuQuery = false;
};

// The list holds the taps now open: adding appends and removing erases the same pointer, so its
// size shows whether an output has given its tap back.
class FakeTaps : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        auto tap = std::make_shared<AudioTap>(name, channels);
        taps.push_back(tap);
        return tap;
    }
    void removeTap(const std::shared_ptr<AudioTap>& tap) override { std::erase(taps, tap); }

    std::vector<std::shared_ptr<AudioTap>> taps;
};

namespace {

enc::VideoSpec video(const std::string& codec = "mjpeg")
{
    enc::VideoSpec config;
    config.codec = codec;
    config.hardware = false;
    config.width = 64;
    config.height = 36;
    config.threads = 1;
    return config;
}

enc::AudioSpec sound(bool enabled)
{
    enc::AudioSpec config;
    config.enabled = enabled;
    config.codec = "pcm_s16le";
    return config;
}

// Runs the GUI thread's queued calls until `done` or 10 s.
template <class Done> bool pumpUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace

class OutputsTest : public testing::Test {
protected:
    // The callback gets a change, not a total, so multiviewUsers returns to 0 only if the
    // increases are matched by equal decreases.
    OutputsTest() : outputs(OutputsServices{&captures, &taps, &store, [this](int delta) { multiviewUsers += delta; }}) {}

    std::shared_ptr<OutputEntry> create(OutputKind kind, int index, const enc::VideoSpec& config,
                                        const ViewKind& view = {}, std::vector<enc::SinkSpec> sinks = {},
                                        bool withSound = false)
    {
        return outputs.sessionList().create(kind, index, "Out " + outputKindName(kind), config, sound(withSound),
                                            withSound ? "Master" : "", view, sinks);
    }
    // The tests tell three answers apart: empty for a session without picture, "pending" before it
    // is attached, and then its feed's name, which begins with "outputs:".
    std::string captureOf(const std::shared_ptr<OutputEntry>& entry) const
    {
        return outputs.sessionList().captureOf(*entry);
    }

    // Frames on the fake clock, one period apart, until every entry is attached (at most 300).
    void attachAll(const std::vector<std::shared_ptr<OutputEntry>>& entries)
    {
        // Sessions get ready in real time while the fake clock moves only by step, hence the
        // sleep. A request is also let through after two seconds of the fake clock, about 61
        // steps, so 300 leave ample room. Reaching the limit fails nothing here; the caller's
        // checks must notice.
        for (int i = 0; i < 300; ++i) {
            bool all = true;
            for (const auto& entry : entries)
                all = all && captureOf(entry).starts_with("outputs:");
            if (all)
                return;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void step(double fps = 30.0)
    {
        // The clock moves before the frame is announced, so onFrame sees the new time. The rate is
        // passed on unchanged, but the clock treats less than 1 as 1: a rate of 0 means a second
        // per frame.
        clock.set(clock.now() + std::int64_t(1e6 / std::max(fps, 1.0)));
        outputs.pictures().onFrame(++frame, fps);
    }

    FrozenClock clock;
    FakeCaptures captures;
    FakeTaps taps;
    Store store;
    int multiviewUsers = 0;
    std::int64_t frame = 0;
    // Declared last so that it is built after the services it points to and destroyed before them.
    Outputs outputs;
};

TEST_F(OutputsTest, SessionIdsCountOnAndTapsFollowTheAudioSpec)
{
    const auto first = create(OutputKind::Recording, 0, video(), {}, {}, true);
    const auto second = create(OutputKind::Recording2, 1, video());
    // An id joins the kind, the index and a number that counts on across the kinds; an index of -1
    // gives the double dash in "wav--1-3".
    EXPECT_EQ(first->id, "record-0-1");
    EXPECT_EQ(second->id, "record2-1-2");
    EXPECT_EQ(taps.taps.size(), 1u);
    EXPECT_EQ(outputs.sessionList().create(OutputKind::WavRecording, -1, "WAV", video(), sound(true), "", {}, {})->id,
              "wav--1-3");
    EXPECT_EQ(taps.taps.size(), 1u) << "an empty audio source makes no tap";
    // An index of -1 asks for that kind at whatever index: the session here has index 1, so -1
    // finds it and 0 does not.
    EXPECT_TRUE(outputs.hasSession("record2", -1));
    EXPECT_FALSE(outputs.hasSession("record2", 0));
    EXPECT_EQ(outputs.sessionList().find("record-0-1"), first);
    EXPECT_EQ(outputs.sessionList().find("nope"), nullptr);
    EXPECT_EQ(outputs.sessions().size(), 3u);

    enc::VideoSpec silent = video();
    silent.enabled = 0;
    const auto wav =
        outputs.sessionList().create(OutputKind::WavRecording, 0, "WAV", silent, sound(true), "Master", {}, {});
    EXPECT_EQ(captureOf(wav), "") << "no picture, no capture";
    EXPECT_EQ(captureOf(first), "pending");
}

TEST_F(OutputsTest, ATapIsRemovedWhenALaterStepThrows)
{
    // The query comes after the tap has been added, so create has to give the tap back before the
    // exception leaves it.
    captures.throwOnGpuQuery = true;
    EXPECT_THROW(create(OutputKind::Recording, 0, video(), {}, {}, true), std::runtime_error);
    EXPECT_TRUE(taps.taps.empty());
    EXPECT_TRUE(outputs.sessions().empty());
}

TEST_F(OutputsTest, SessionsOnOneViewShareAFeedAndGpuPicturesGetTheirOwn)
{
    // Fixes what the hardware probe reports, so the encoder choice does not depend on the machine;
    // the nullopt at the end withdraws it for later tests.
    enc::seedHardwareProbe(enc::HardwareEncoders{"h264_nvenc", ""});
    captures.surfaces = true;
    const auto a = create(OutputKind::Recording, 0, video());
    const auto b = create(OutputKind::Stream, 0, video());
    enc::VideoSpec nvenc = video("h264");
    nvenc.hardware = true;
    const auto gpu = create(OutputKind::External, 0, nvenc);
    attachAll({a, b, gpu});
    // a and b differ in kind but not in view, size or codec, so they get the same feed name. The
    // GPU session's feed has the same size, but its name ends in ":s" and keeps it apart.
    const std::string shared = "outputs:1::0:64x36:3";
    EXPECT_EQ(captureOf(a), shared);
    EXPECT_EQ(captureOf(b), shared);
    EXPECT_EQ(captureOf(gpu), "outputs:1::0:64x36:2:s");
    const std::vector<CaptureFeed> feeds = outputs.pictures().feeds();
    ASSERT_EQ(feeds.size(), 2u);
    const auto sharedFeed = std::find_if(feeds.begin(), feeds.end(), [&](const auto& f) { return f.name == shared; });
    ASSERT_NE(sharedFeed, feeds.end());
    EXPECT_EQ(sharedFeed->consumers.size(), 2u);
    captures.drains.clear();
    step();
    EXPECT_EQ(std::count(captures.drains.begin(), captures.drains.end(), shared), 1) << "one read-back for both";
    enc::seedHardwareProbe(std::nullopt);
}

TEST_F(OutputsTest, AFeedIsDroppedAfterItsLastSessionStops)
{
    const auto entry = create(OutputKind::Recording, 0, video(), ViewKind{ViewKind::Multiview});
    attachAll({entry});
    pumpUntil([&] { return multiviewUsers == 1; });
    EXPECT_EQ(multiviewUsers, 1);
    outputs.sessionList().stop(entry);
    step();
    EXPECT_TRUE(outputs.pictures().feeds().empty());
    EXPECT_EQ(captures.dropped.size(), 1u);
    pumpUntil([&] { return multiviewUsers == 0; });
    EXPECT_EQ(multiviewUsers, 0);
}

TEST_F(OutputsTest, ASyncGroupAttachesTogether)
{
    // The group number applies to the sessions created until it is set back to 0, so these three
    // wait for one another.
    outputs.pictures().setSyncGroup(outputs.pictures().newSyncGroup());
    std::vector<std::shared_ptr<OutputEntry>> group;
    for (int i = 0; i < 3; ++i)
        group.push_back(create(OutputKind::MultiCorder, i, video()));
    outputs.pictures().setSyncGroup(0);
    for (int i = 0; i < 300; ++i) {
        step();
        int attached = 0;
        for (const auto& entry : group)
            attached += captureOf(entry) != "pending";
        // Checked after each frame, because a group that attached one by one would also be
        // complete in the end and look right.
        ASSERT_TRUE(attached == 0 || attached == 3) << attached << " of 3 attached in one frame";
        if (attached == 3)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "never attached";
}

TEST(CaptureRequestTest, ARequestIsReadyAfterTwoSecondsWhateverItsSession)
{
    CaptureRequest request;
    // The limit is two seconds and must be exceeded: 1,000,000 + 2,000,000 = 3,000,000 µs is not
    // enough, one microsecond more is. The session is never started, so it cannot become ready by
    // itself.
    request.requestedUs = 1'000'000;
    EXPECT_TRUE(CapturePath::requestReady(request, 1'000'000)) << "no session: nothing to wait for";
    request.session = std::make_shared<enc::Session>("never started", video(), sound(false), nullptr, false);
    EXPECT_FALSE(CapturePath::requestReady(request, 3'000'000));
    EXPECT_TRUE(CapturePath::requestReady(request, 3'000'001));
    request.session->stop();
    EXPECT_TRUE(CapturePath::requestReady(request, 1'000'000)) << "a stopped session is ready (and dropped)";
}

TEST(CaptureClockTest, ASteadyLagMovesTheClockOnceAndAStallRestartsIt)
{
    const double period = 1e6 / 30;
    CaptureClock clock;
    const std::int64_t start = 5'000'000;
    EXPECT_EQ(clock.timeOf(100, start, period), start);
    // Every later frame arrives two periods late.
    std::int64_t lastTime = 0;
    // Frame 100 + i arrives at i + 2 periods but is stamped i periods after the start. With the
    // twentieth such frame the clock moves one period, not two: frame 120 is stamped 21 periods
    // after the start, because the base frame went from 100 to 99.
    for (int i = 1; i <= 25; ++i) {
        const std::int64_t now = start + std::int64_t((i + 2) * period);
        lastTime = clock.timeOf(100 + i, now, period);
        const std::int64_t expected = start + std::int64_t((i + (i >= 20 ? 1 : 0)) * period);
        EXPECT_NEAR(double(lastTime), double(expected), 1.0) << "frame " << i;
    }
    EXPECT_EQ(clock.baseFrame, 99);
    // A pause of five periods restarts the clock at the current time.
    const std::int64_t late = start + std::int64_t((26 + 2 + 5) * period);
    // Frame 126 would be 126 - 99 = 27 periods after the start but comes at 33, six late, so the
    // clock takes this frame and time as its new base.
    EXPECT_EQ(clock.timeOf(126, late, period), late);
    EXPECT_EQ(clock.baseFrame, 126);
    EXPECT_EQ(clock.sampleCount, 0);
}

TEST_F(OutputsTest, PicturesTakeTheMomentTheirFrameShows)
{
    const auto entry = create(OutputKind::Recording, 0, video());
    attachAll({entry});
    const auto clockTime = [this](const CaptureFeed& feed) {
        return feed.clock.baseUs + std::int64_t(double(frame - feed.clock.baseFrame) * 1e6 / 30);
    };
    // Its plan was handed over 200 ms before the frame was drawn: the clock restarts there.
    const std::int64_t drawn = clock.now() + 33'333;
    clock.set(drawn);
    captures.momentUs = drawn - 200'000;
    outputs.pictures().onFrame(++frame, 30.0);
    EXPECT_EQ(clockTime(outputs.pictures().feeds().at(0)), drawn - 200'000);
    // No moment known, or one from the future: the time of the frame hook.
    for (const std::int64_t moment : {std::int64_t(0), drawn + 60'000'000}) {
        captures.momentUs = moment;
        // A second is 30 periods, so the clock restarts in this frame and its time equals the one
        // chosen for the picture exactly.
        clock.set(clock.now() + 1'000'000);
        outputs.pictures().onFrame(++frame, 30.0);
        EXPECT_EQ(clockTime(outputs.pictures().feeds().at(0)), clock.now()) << moment;
    }
}

TEST(CaptureClockTest, PicturesStayWithinAQuarterFrameOfTheirMoment)
{
    const double period = 1e6 / 30;
    {
        // A renderer 5 % slower than the rate: the clock lags up to two
        // frames before it steps; the moments stamp the pictures instead.
        CaptureClock clock;
        // Each moment gains 0.05 of a period on an evenly running clock: a quarter after five
        // frames, almost ten periods by the end. The stamps can stay within 8.3 ms only by
        // following the moments.
        for (int i = 0; i < 200; ++i) {
            const std::int64_t moment = 5'000'000 + std::int64_t(i * 1.05 * period);
            const std::int64_t stamp = clock.stampOf(100 + i, moment, period);
            ASSERT_LE(std::abs(double(stamp - moment)), period / 4) << "frame " << i;
        }
    }
    {
        // A steady renderer with 3 ms of jitter: evenly spaced clock times.
        CaptureClock clock;
        std::int64_t first = 0;
        for (int i = 0; i < 60; ++i) {
            // As 7919 leaves 2 when divided by 7, the jitter repeats -3, -1, 1, 3, -2, 0 and 2 ms,
            // the same in each run. The first stamp is 3 ms early, so the largest difference from
            // the clock is 6 ms, below the quarter period of 8.3 ms.
            const std::int64_t jitter = (i * 7919) % 7 * 1000 - 3000;
            const std::int64_t stamp = clock.stampOf(100 + i, 5'000'000 + std::int64_t(i * period) + jitter, period);
            if (i == 0)
                first = stamp;
            ASSERT_NEAR(double(stamp - first), i * period, 1.0) << "frame " << i;
        }
    }
}

TEST(CaptureFeedTest, AReadBackTakesTheTimeOfTheFrameItWasDrawnIn)
{
    // Frames drawn 100 ms apart at a 50 fps rate: a read-back one frame old
    // is as old as that frame, not one period.
    CaptureFeed feed;
    const double period = 1e6 / 50;
    for (int n = 1; n <= 20; ++n)
        feed.noteFrame(n, 5'000'000 + n * 100'000);
    EXPECT_EQ(feed.pictureTime(20, 1, 7'000'000, period), 6'900'000);
    EXPECT_EQ(feed.pictureTime(20, 0, 7'000'000, period), 7'000'000);
    EXPECT_EQ(feed.pictureTime(20, 3, 7'000'000, period), 6'700'000);
    // Older than the frames noted: periods before the frame's time.
    EXPECT_EQ(feed.pictureTime(20, 17, 7'000'000, period), 7'000'000 - 17 * 20'000);
}

TEST_F(OutputsTest, AFrameRateOfZeroCountsAsOne)
{
    const auto entry = create(OutputKind::Recording, 0, video());
    attachAll({entry});
    ASSERT_EQ(outputs.pictures().feeds().size(), 1u);
    const std::int64_t samples = outputs.pictures().feeds()[0].clock.sampleCount;
    for (int i = 0; i < 5; ++i)
        step(0.0);  // one second a frame
    const CaptureFeed feed = outputs.pictures().feeds()[0];
    // A restart would set the count back to 0; five more samples show that the one-second steps
    // matched the period used.
    EXPECT_EQ(feed.clock.sampleCount, samples + 5) << "no restart: the period was a second";
}

TEST_F(OutputsTest, AnUnwritableFileStopsItsSessionAndTheProgramRunsOn)
{
    enc::SinkSpec sink;
    // The percent signs check that the path reaches the log and the status letter for letter and
    // is not read as a format.
    sink.url = "/nonexistent-folder/%s%n.mkv";
    enc::holdFileOf(sink, sink.url);
    sink.target = sink.url;
    sink.format = "matroska";
    const auto entry = create(OutputKind::Recording, 0, video(), {}, {sink}, true);
    ASSERT_EQ(taps.taps.size(), 1u);
    // The failure comes up in the running session and reaches the list through queued calls, so
    // events are pumped until the entry is gone.
    ASSERT_TRUE(pumpUntil([&] { return outputs.sessions().empty(); }));
    ASSERT_TRUE(pumpUntil([&] { return outputs.sessionList().find(entry->id) == nullptr; }));
    const QString log = outputs.log().lines().join('\n');
    EXPECT_TRUE(log.contains("Out record error: Unable to open /nonexistent-folder/%s%n.mkv: No such file or directory"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("Out record finished: ")) << "a session that failed is not reported finished";
    EXPECT_TRUE(taps.taps.empty());
    EXPECT_EQ(store.state.outputsStatus.recordingError.value_or(""),
              "Unable to open /nonexistent-folder/%s%n.mkv: No such file or directory");
    // The test's own pointer keeps the entry alive after the list has let it go, so the sink's
    // last state can still be read.
    EXPECT_EQ(entry->session->stats().sinks.size(), 1u);
    EXPECT_EQ(entry->session->stats().sinks[0].status, "Error");
}

TEST_F(OutputsTest, OneFailingDestinationOfAStreamIsDroppedAlone)
{
    enc::SinkSpec good;
    good.url = mediaPath("streams", "good.mkv").toStdString();
    enc::holdFileOf(good, good.url);
    good.format = "matroska";
    good.tag = 1;
    enc::SinkSpec bad = good;
    bad.url = "/nonexistent-folder/bad.mkv";
    enc::holdFileOf(bad, bad.url);
    bad.tag = 2;
    enc::SinkSpec again = good;  // the same tag again: the map keeps the later sink
    again.url = QFileInfo(QString::fromStdString(good.url)).path().toStdString() + "/again.mkv";
    enc::holdFileOf(again, again.url);
    const auto entry = create(OutputKind::Stream, 0, video(), {}, {good, bad, again});
    // Maps a destination's tag to its sink number, counted from 1 in the order given. Tag 1 comes
    // with sink 1 and again with sink 3, which replaces it; tag 2 has sink 2.
    EXPECT_EQ(entry->streamSinks, (std::map<int, int>{{1, 3}, {2, 2}}));
    ASSERT_TRUE(pumpUntil([&] { return entry->streamSinks.size() == 1; }));
    EXPECT_TRUE(outputs.hasSession("stream", 0));
    outputs.stopAll(true);
    EXPECT_TRUE(outputs.sessions().empty());
}

TEST_F(OutputsTest, TheLogKeepsItsNewestLines)
{
    std::vector<QString> added;
    QObject::connect(&outputs, &Outputs::logAdded, [&](const QString& line) { added.push_back(line); });
    for (int i = 1; i <= 301; ++i)
        outputs.log().add("line " + std::to_string(i));
    EXPECT_EQ(outputs.log().lines().size(), 201);
    EXPECT_TRUE(outputs.log().lines().front().endsWith(" line 101"));
    EXPECT_TRUE(added.back().endsWith(" line 301"));
    EXPECT_EQ(added.back().size(), QString("HH:mm:ss line 301").size());
}

TEST(FormatHmsTest, HoursMinutesSeconds)
{
    // Milliseconds are cut down to whole seconds, 3,723,000 is 3600 + 120 + 3 seconds, hours run
    // past 99 without wrapping, and a negative time counts as zero.
    EXPECT_EQ(formatHms(999), "00:00:00");
    EXPECT_EQ(formatHms(3'723'000), "01:02:03");
    EXPECT_EQ(formatHms(360'000'000), "100:00:00");
    EXPECT_EQ(formatHms(-5), "00:00:00");
}

}  // namespace kvn::test
