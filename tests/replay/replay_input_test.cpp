// The Replay input's source on a real recording: pictures found by the
// channel's position and decoded on the playback thread, channel B for the
// secondary input, dissolves between event items, the placeholder, live
// pass-through, a corrupt packet, and the sound (continuity over 10 s at
// speed 1.0 with an injected clock and a consumer in place of the mix thread).
#include "audio/audio_ring.h"
#include "model/chosen_folders.h"
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/replay_input_source.h"
#include "replay_test_support.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace kvn {
namespace {

using test::kStart;

constexpr double kPi = 3.14159265358979323846;

// An NV12 picture of one luma value.
RecordedFrame flatPicture(double timeMs, int luma)
{
    // NV12 holds a full-size luma plane followed by interleaved chroma of half the height, hence
    // 64 * 36 * 3 / 2 = 3456 bytes. All start at 128, the neutral chroma value, and only the first
    // 64 * 36 = 2304 are then set to the luma.
    RecordedFrame frame{.pixels = std::vector<std::uint8_t>(64 * 36 * 3 / 2, 128), .width = 64, .height = 36,
                        .time = timeMs};
    std::fill(frame.pixels.begin(), frame.pixels.begin() + 64 * 36, std::uint8_t(luma));
    return frame;
}

// A source standing in for a camera input, fed by the test.
struct FakeCamera : Source {
    using Source::Source;
};

// Holds a store with a camera input "cam1" and a Replay input "replay-a", and a replay engine on
// them. Nothing here ticks by itself: a test sets the channel, ticks the source or the engine and
// moves the clock. The store is declared before the engine, which gets its address, so it is
// destroyed after it.
class ReplayInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputState cam;
        cam.key = "cam1";
        cam.type = "Colour";
        store.state.inputs.push_back(cam);
        ReplaySource settings;
        // The folder carries the name of the running test, so the recordings of two tests do not
        // mix.
        settings.folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        chooseFolder(store, QString::fromStdString(settings.folder));  // as the replay's folder field does
        // The camera in the first slot is the one that recordTen() writes through recorder(0).
        settings.cameras = {std::string("cam1")};
        settings.live = false;
        settings.audioSource = "Master";
        store.state.inputs.push_back(test::replayInputState("replay-a", "Replay", settings));
        cameraInput = std::make_unique<FakeCamera>(cam);

        ReplayEngine::Services services;
        services.store = &store;
        // The clock is read at each call, so an assignment to now takes effect at once and time
        // stands still in between.
        services.nowMs = [this] { return now.load(); };
        services.sourceFor = [this](const std::string& key) -> Source* {
            return key == "cam1" ? cameraInput.get() : nullptr;
        };
        // The inputs are in the store and the services attached before syncSession(), because the
        // tests use recorder(0) straight after SetUp. The services are moved from and not used
        // again here.
        replay.attach(std::move(services));
        replay.syncSession();
    }

    // Ten pictures 40 ms apart from kStart, luma 30, 50, ... 210.
    void recordTen()
    {
        auto camera = replay.recorder(0);
        // A limit above the ten pictures pushed in one burst, so that none is dropped as the
        // oldest and the expected lumas hold.
        camera->setQueueLimit(20);
        for (int i = 0; i < 10; ++i)
            camera->pushDroppingOldest(flatPicture(kStart + 40.0 * i, 30 + 20 * i));
        // The recording is finished before a test looks a picture up; otherwise the last ones
        // might not be found yet.
        camera->finish();
    }

    // Gives the stored settings themselves: a write goes straight into the store without
    // store.patch. The input "replay-a" must exist, since neither pointer is checked.
    ReplaySource& config() { return *store.inputByKey("replay-a")->source.replay; }

    // Returns a started source. It lives as long as the test's pointer, so a loop that calls this
    // in its body gets a fresh source for each case.
    std::unique_ptr<ReplayInputSource> makeSource(const std::string& key = "replay-a")
    {
        auto source = std::make_unique<ReplayInputSource>(*store.inputByKey(key), replay);
        source->start();
        return source;
    }

    // Ticks until the source delivered a new picture; its first luma byte, -1 if none came.
    int showAt(ReplayInputSource& source, int channel, double position)
    {
        // The source picks its channel itself, so the caller has to name the one this source
        // shows; moving another channel would leave the picture as it is.
        replay.channel(channel).position = position;
        // Read before the tick, because the playback thread may deliver before tick() returns and
        // that picture would otherwise not count as new. Two calls in a row must ask for different
        // pictures: the same one is not delivered again and the call would end in -1 after 3 s.
        const std::int64_t before = source.feed->serial.load();
        source.tick(now, *store.inputByKey(source.id));
        if (!test::waitUntil([&] { return source.feed->serial.load() > before; }, 3000))
            return -1;
        return lumaOf(source);
    }
    // One byte stands for the whole picture because the test pictures are flat. No frame, or one
    // in another format, gives -1, which no real luma can equal.
    static int lumaOf(Source& source)
    {
        const FramePtr frame = source.feed->latestFrame();
        return frame && (frame->format == Nv12 || frame->format == I420) ? frame->planes[0][0] : -1;
    }

    Store store;
    ReplayEngine replay;
    // One minute after kStart, far past the 400 ms of recordTen(), so no recorded picture lies in
    // the future.
    std::atomic<double> now{kStart + 60000};
    std::unique_ptr<FakeCamera> cameraInput;
};

TEST_F(ReplayInput, ShowsTheRecordedPictureOfTheChannelPositionClampedToTheRecording)
{
    recordTen();
    auto source = makeSource();
    // The pictures are 20 luma steps apart and the tolerance is 3, so a neighbouring picture
    // cannot pass. In the second case the position is 239 ms after kStart: picture 5 is at 200 ms
    // and picture 6 at 240 ms, so 5 is shown, 30 + 20 * 5 = 130.
    const struct {
        double position;
        int luma;
    } cases[] = {
        {kStart + 40.0 * 3, 90},   // exactly a record
        {kStart + 40.0 * 5 + 39, 130},  // the last not after it
        {kStart - 5000, 30},       // before the recording: the first
        {kStart + 90000, 210},     // after it: the last
    };
    for (const auto& c : cases)
        EXPECT_NEAR(showAt(*source, 0, c.position), c.luma, 3) << "position " << c.position - kStart;

    // An unchanged record is not requested again: a paused channel decodes nothing.
    const std::int64_t serial = source->feed->serial.load();
    for (int i = 0; i < 5; ++i)
        source->tick(now, *store.inputByKey("replay-a"));
    // Gives the playback thread time to deliver in case a tick did request a picture; without the
    // wait the serial could look unchanged too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(source->feed->serial.load(), serial);
}

TEST_F(ReplayInput, TheSecondaryInputShowsChannelBAndAThirdShowsA)
{
    recordTen();
    store.state.inputs.push_back(test::replayInputState("replay-b", "Replay - B", config()));
    store.state.inputs.push_back(test::replayInputState("replay-c", "Replay 3", config()));
    // Channel B gets the recorded camera too, and a position of its own: picture 8 has luma 30 +
    // 20 * 8 = 190, while the third input follows channel A to picture 1 with luma 50.
    replay.channel(1).camera = 0;
    replay.channel(1).position = kStart + 40.0 * 8;
    auto b = makeSource("replay-b");
    auto c = makeSource("replay-c");
    EXPECT_NEAR(showAt(*b, 1, kStart + 40.0 * 8), 190, 3);
    EXPECT_NEAR(showAt(*c, 0, kStart + 40.0), 50, 3);
}

TEST_F(ReplayInput, PlaceholderUntilARecordedPictureAndAgainWhenItIsGone)
{
    auto source = makeSource();
    // A frame is there right after start(), before any tick. Its size tells it from a recorded
    // picture, which is 64 x 36.
    FramePtr first = source->feed->latestFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 1280);
    EXPECT_EQ(first->height, 720);
    const std::int64_t serial = source->feed->serial.load();
    source->tick(now, *store.inputByKey("replay-a"));
    EXPECT_EQ(source->feed->serial.load(), serial) << "the placeholder is drawn once";

    recordTen();
    EXPECT_NEAR(showAt(*source, 0, kStart), 30, 3);
    replay.recorder(0)->deleteVideo();
    source->tick(now, *store.inputByKey("replay-a"));
    // Read without waiting, so the placeholder has to be delivered by the time the tick returns.
    FramePtr again = source->feed->latestFrame();
    EXPECT_EQ(again->width, 1280) << "the placeholder after a real picture";
}

TEST_F(ReplayInput, DissolvesIntoTheNextEventItem)
{
    recordTen();
    // Two events: pictures 1..2 (luma 50, 70) and 7..8 (luma 170, 190);
    // 250 ms into the second item the picture 8 blends with picture 1.
    const int a = replay.addEvent(kStart + 40, kStart + 100, 0);
    const int b = replay.addEvent(kStart + 280, kStart + 340, 0);
    const struct {
        const char* effect;
        bool matchSpeed;
        double speed;
        int luma;  // 250 ms after the item started
    } cases[] = {
        {"Fade", false, 1.0, 120},  // halfway from 50 to 190
        {"Fade", true, 0.5, 85},    // a quarter of the way: the dissolve lasts 1000 ms
        {"Cut", false, 1.0, 190},   // no dissolve
    };
    for (const auto& c : cases) {
        config().eventTransition = {.effect = c.effect, .duration = 500};
        config().matchSpeed = c.matchSpeed;
        auto source = makeSource();
        replay.playEvents({a, b}, false, false);
        ReplayChannel& channel = replay.channel(0);
        // The speed is set on the playing item and on the one waiting in the queue, so both sides
        // of the dissolve have the speed of the case.
        channel.current->speed = c.speed;
        channel.queue.front().speed = c.speed;
        // Picture 1 has to be on show before the next item starts, since it is the one the
        // dissolve comes from.
        EXPECT_NEAR(showAt(*source, 0, kStart + 40), 50, 3) << c.effect;
        replay.nextItem(0);
        EXPECT_NEAR(showAt(*source, 0, kStart + 280), c.effect == std::string("Cut") ? 170 : 50, 3)
            << c.effect << ": the dissolve begins at the old picture";
        // The dissolve runs on the clock, not on the channel position. After 250 of 500 ms the
        // luma is 50 + 0.5 * (190 - 50) = 120; at half speed with matchSpeed it is 250 of 1000 ms,
        // 50 + 0.25 * 140 = 85.
        now = now + 250;
        EXPECT_NEAR(showAt(*source, 0, kStart + 320), c.luma, 4)
            << c.effect << " at speed " << c.speed;
        // Ends the sequence so that the next case starts its own; the clock is not set back and
        // simply runs on.
        replay.stopEvents(false);
    }
}

TEST_F(ReplayInput, ACorruptPacketIsSkippedAndPlaybackGoesOn)
{
    recordTen();
    auto camera = replay.recorder(0);
    VideoIndexRecord broken;
    // The index record gives the offset and length of the packet of picture 4, so exactly its
    // bytes are overwritten.
    ASSERT_TRUE(camera->lookup(kStart + 40.0 * 4, broken));
    // Opened without O_TRUNC: the file keeps its length and the other packets, and the index still
    // points at the zeroed one.
    const int fd = ::open(camera->dataPath().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::vector<std::uint8_t> zeros(broken.length, 0);
    ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), broken.offset), ssize_t(zeros.size()));
    ::close(fd);

    auto source = makeSource();
    EXPECT_NEAR(showAt(*source, 0, kStart + 40.0 * 3), 90, 3);
    // Takes the full 3 s of showAt(), since no delivery comes. The next position then shows that
    // the source still decodes after the failure.
    EXPECT_EQ(showAt(*source, 0, kStart + 40.0 * 4), -1) << "the broken picture shows nothing new";
    EXPECT_NEAR(showAt(*source, 0, kStart + 40.0 * 5), 130, 3);
}

TEST_F(ReplayInput, LiveSourcesPassTheCameraInputThroughOncePerPicture)
{
    recordTen();
    config().live = true;
    config().liveSources = true;
    // The test supplies the feed itself and delivers into it.
    cameraInput->feed = std::make_shared<FrameFeed>();
    auto source = makeSource();
    // Taken after start(), so the frame delivered at the start is not counted among the three.
    const std::int64_t start = source->feed->serial.load();
    for (int picture = 0; picture < 3; ++picture) {
        auto frame = VideoFrame::allocate(Nv12, 16, 16);
        std::fill(frame->planes[0], frame->planes[0] + 16 * 16, std::uint8_t(100 + picture));
        cameraInput->deliver(frame);
        for (int tick = 0; tick < 3; ++tick)
            source->tick(now, *store.inputByKey("replay-a"));
        // Checked right after the ticks without a wait, so a live picture has to come through
        // within tick(). Nine ticks over three pictures may give only three deliveries.
        EXPECT_EQ(lumaOf(*source), 100 + picture);
    }
    EXPECT_EQ(source->feed->serial.load() - start, 3) << "one delivery per camera picture";

    // live stays on; switching off liveSources alone is enough to bring back the picture at the
    // channel position.
    config().liveSources = false;  // recorded pictures again
    EXPECT_NEAR(showAt(*source, 0, kStart), 30, 3);
}

// The consumer of the ring: reads 10 ms blocks as the mix thread does.
struct Listener {
    std::vector<float> left;
    // Appends exactly the requested number of samples, whatever the ring holds, so gaps keep their
    // place in time. The ring counts frames of two interleaved floats, hence the index i * 2 for
    // the left channel.
    void read(AudioRing& ring, int frames)
    {
        std::vector<float> block(std::size_t(frames) * 2, 0.0f);
        const std::uint64_t got = ring.read(block.data(), std::uint64_t(frames));
        for (std::uint64_t i = 0; i < std::uint64_t(frames); ++i)
            left.push_back(i < got ? block[i * 2] : 0.0f);  // an underrun is heard as silence
    }
};

TEST_F(ReplayInput, RecordedSoundAtSpeedOnePlaysWithoutADiscontinuity)
{
    // 12 s of a 1 kHz sine at half scale in the master recording.
    auto master = replay.audioRecorder(-1);
    const int seconds = 12;
    std::vector<float> sine(std::size_t(48000) * seconds * 2);
    for (std::size_t i = 0; i < sine.size() / 2; ++i)
        sine[2 * i] = sine[2 * i + 1] = float(0.5 * std::sin(2 * kPi * 1000.0 * double(i) / 48000.0));
    // The length is given in frames, half the number of floats. The 12 s cover the 10 s that are
    // played from 500 ms on.
    master->append(sine.data(), std::int64_t(sine.size() / 2), 2, kStart);

    auto source = makeSource();
    std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
    ASSERT_TRUE(ring);
    replay.channel(0).position = kStart + 500;
    replay.channel(0).playing = true;
    Listener listener;
    replay.tick(now);
    // Frames of 40 ms on the injected clock; the mix thread's 10 ms reads between them.
    for (int frame = 0; frame < 250; ++frame) {
        // The source fills the ring before the four reads, and the engine moves the channel on
        // after them. Each round takes 40 ms of clock and 4 * 480 = 1920 frames at 48 kHz, so
        // supply and use match.
        source->tick(now, *store.inputByKey("replay-a"));
        for (int block = 0; block < 4; ++block) {
            now = now + 10;
            listener.read(*ring, 480);
        }
        replay.tick(now);
    }
    ASSERT_EQ(listener.left.size(), std::size_t(250 * 1920));
    // About 0.0654 for the sine, plus a small allowance for rounding. A block that is lost,
    // repeated or replaced by silence usually breaks the wave by more than that.
    const double step = 2 * kPi * 1000.0 / 48000.0 * 0.5 + 2.0 / 32768;  // the sine's steepest sample step
    double largest = 0, energy = 0;
    for (std::size_t i = 1; i < listener.left.size(); ++i) {
        largest = std::max(largest, double(std::fabs(listener.left[i] - listener.left[i - 1])));
        energy += double(listener.left[i]) * listener.left[i];
    }
    EXPECT_LE(largest, step) << "a jump in the sound";
    // Complete silence would pass the step check, so the level is checked too: a sine of amplitude
    // 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(std::sqrt(energy / double(listener.left.size())), 0.5 / std::sqrt(2.0), 0.01) << "the tone plays";
}

TEST_F(ReplayInput, SoundOnlyAtNormalForwardSpeed)
{
    auto master = replay.audioRecorder(-1);
    // A constant level, so that a single sample tells whether the recording is heard.
    std::vector<float> tone(std::size_t(48000) * 4 * 2, 0.25f);
    master->append(tone.data(), 48000 * 4, 2, kStart);
    // Sound is expected up to 2 % above normal speed and no longer at 3 % above or below it;
    // playing backwards is silent even at speed 1.0.
    const struct {
        double speed;
        int direction;
        bool heard;
    } cases[] = {{1.0, 1, true}, {1.02, 1, true}, {0.97, 1, false}, {1.03, 1, false}, {0.5, 1, false},
                 {1.0, -1, false}};
    for (const auto& c : cases) {
        auto source = makeSource();
        config().speed = c.speed;
        replay.channel(0).position = kStart + 1000;
        replay.channel(0).playing = true;
        replay.channel(0).direction = c.direction;
        source->tick(now, *store.inputByKey("replay-a"));
        std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
        std::vector<float> got(4800 * 2);
        // One tick has to supply 4800 frames, 100 ms at 48 kHz, also in the silent cases: silence
        // is written into the ring rather than leaving it empty.
        ASSERT_EQ(ring->read(got.data(), 4800), 4800u) << "the ring is kept at 100 ms";
        EXPECT_EQ(got[1000] > 0.2f, c.heard) << "speed " << c.speed << " direction " << c.direction;
    }
}

TEST_F(ReplayInput, AMissingMusicFileGivesSilenceAndNoCrash)
{
    recordTen();
    config().music = true;
    config().musicFile = config().folder + "/no-such-music.mp3";
    const int id = replay.addEvent(kStart, kStart + 300, 0);
    replay.playEvents({id}, false, false);
    auto source = makeSource();
    for (int i = 0; i < 10; ++i) {
        source->tick(now, *store.inputByKey("replay-a"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
    // Filled with 1.0 beforehand, so the test passes only if the ring really hands out zeros and
    // not if the buffer stays untouched.
    std::vector<float> got(4800 * 2, 1.0f);
    ASSERT_EQ(ring->read(got.data(), 4800), 4800u);
    EXPECT_EQ(*std::max_element(got.begin(), got.end()), 0.0f);
}

TEST_F(ReplayInput, MusicPlaysDuringEventSequencesAtTheMusicVolume)
{
    recordTen();
    const std::string music = config().folder + "/music.wav";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=1000:sample_rate=48000:duration=3,aformat=channel_layouts=stereo",
                            QString::fromStdString(music)});
    // The test needs ffmpeg on the search path and stops here if the file cannot be made.
    ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    config().music = true;
    config().musicFile = music;
    // No sound is recorded in this test, so what comes out of the ring can only be the music. The
    // injected clock stands still, so 1.5 s of real time do not use up the 300 ms event.
    const int id = replay.addEvent(kStart, kStart + 300, 0);
    double peaks[2] = {0, 0};
    const double volumes[2] = {100, 50};
    for (int v = 0; v < 2; ++v) {
        config().musicVolume = volumes[v];
        replay.playEvents({id}, false, false);
        auto source = makeSource();
        std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
        float peak = 0;
        std::vector<float> block(480 * 2);
        // The music source runs on the steady clock: real ticks of 20 ms for 1.5 s.
        for (int tick = 0; tick < 75; ++tick) {
            source->tick(now, *store.inputByKey("replay-a"));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Two reads of 480 frames take out the 20 ms that one tick lasts. Only the got * 2
            // floats really delivered count towards the peak.
            for (int read = 0; read < 2; ++read) {
                const std::uint64_t got = ring->read(block.data(), 480);
                for (std::uint64_t i = 0; i < got * 2; ++i)
                    peak = std::max(peak, std::fabs(block[i]));
            }
        }
        peaks[v] = peak;
        replay.stopEvents(false);
    }
    EXPECT_GT(peaks[0], 0.05) << "the music's tone at full volume";
    // A ratio, so the level of the generated tone cancels out: 0.5^4 = 0.0625 = 1/16.
    EXPECT_NEAR(peaks[1] / peaks[0], 1.0 / 16, 0.01) << "the gain (volume / 100)^4 at 50 %";
}

}  // namespace
}  // namespace kvn
