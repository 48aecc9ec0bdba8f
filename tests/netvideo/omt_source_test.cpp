// The OMT input over a scripted library table: the receiver it asks for,
// the quality, tally and preview stream it tells the library (each change
// once, and what came before the receiver at its making), a refused
// receiver, the pictures' times and sound at 48 kHz stereo.
#include "devices/netvideo/omt_source.h"

#include "audio/audio_ring.h"
#include "devices/netvideo/omt_lib.h"
#include "model/input_state.h"
#include "outputs/clock.h"
#include "sources/frame_feed.h"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace kvn {
namespace {

// The library the tests script: what the source called, and a receiver
// that hands out nothing.
struct ScriptedOmt {
    // Guards the fields below: the source's receive thread writes them through the library table
    // while the test thread reads and sets them.
    std::mutex mutex;
    std::condition_variable called;  // a tally or flags came, or the hold ended
    bool hold = false;               // the tally waits while set
    // Calls now inside receive_settally; 1 while hold is set means that the receive thread is
    // stuck there.
    int held = 0;
    bool refuse = false;
    std::string created;
    int createTypes = 0, preferred = -1, receiveTypes = 0, receiveTimeout = 0;
    int receives = 0, creates = 0, destroys = 0;
    std::vector<std::pair<int, int>> tallies;  // preview, programme
    std::vector<int> flags, qualities;

    // The functions in lib() capture nothing, so they can reach the script only through this one
    // instance. It outlives each test, which is why SetUp resets it.
    static ScriptedOmt& instance()
    {
        static ScriptedOmt fake;
        return fake;
    }
    // Waits (up to 5 s) until `done` holds under the mutex; false on time-out.
    template <typename Done>
    bool waitUntil(Done done)
    {
        std::unique_lock lock(mutex);
        // The condition is checked with the mutex held, so it must read the fields directly;
        // locking the mutex again inside it would deadlock.
        return called.wait_for(lock, std::chrono::seconds(5), done);
    }
    // Returns after two more turns of the receive loop.
    void turns()
    {
        int before = 0;
        {
            std::lock_guard lock(mutex);
            before = receives;
        }
        // One more receive could belong to a turn that was already past its tally and flags.
        // Between two new ones lies a whole turn, in which anything still pending would have gone
        // out.
        waitUntil([&] { return receives >= before + 2; });
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            // Changed under the mutex, so that a tally call just about to wait cannot miss the
            // change and sleep on.
            hold = false;
        }
        called.notify_all();
    }
    void reset()
    {
        std::lock_guard lock(mutex);
        hold = false;
        held = 0;
        refuse = false;
        created.clear();
        createTypes = receiveTypes = receiveTimeout = receives = creates = destroys = 0;
        preferred = -1;
        tallies.clear();
        flags.clear();
        qualities.clear();
    }
    static omt::Lib lib()
    {
        omt::Lib lib;
        lib.receive_create = [](const char* address, int types, int preferred, int) -> omt::receive_t* {
            ScriptedOmt& f = instance();
            std::lock_guard lock(f.mutex);
            // Counted before the refusal, so refused attempts count as well; started() and the
            // test of the refused receiver rely on that.
            ++f.creates;
            if (f.refuse)
                return nullptr;
            f.created = address;
            f.createTypes = types;
            f.preferred = preferred;
            // The handle only has to be non-null; the other functions ignore it and go to
            // instance().
            return &f;
        };
        lib.receive_destroy = [](omt::receive_t*) {
            std::lock_guard lock(instance().mutex);
            ++instance().destroys;
        };
        lib.receive = [](omt::receive_t*, int types, int timeout) -> omt::MediaFrame* {
            {
                ScriptedOmt& f = instance();
                std::lock_guard lock(f.mutex);
                ++f.receives;
                f.receiveTypes = types;
                f.receiveTimeout = timeout;
                f.called.notify_all();
            }
            // Sleeps outside the lock, so tests can get at the fields meanwhile. The 2 ms keep the
            // loop from spinning, yet give many turns in the time of one real 100 ms wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return nullptr;
        };
        lib.receive_settally = [](omt::receive_t*, omt::Tally* tally) {
            ScriptedOmt& f = instance();
            std::unique_lock lock(f.mutex);
            ++f.held;
            f.called.notify_all();
            // The wait gives up the mutex, so a test can still see held and call release() while
            // this thread is stuck.
            f.called.wait(lock, [&] { return !f.hold; });
            --f.held;
            // Recorded only after the hold has ended: a tally that is being held is not yet in the
            // list.
            f.tallies.emplace_back(tally->preview, tally->program);
            f.called.notify_all();
        };
        lib.receive_setflags = [](omt::receive_t*, int flags) {
            std::lock_guard lock(instance().mutex);
            instance().flags.push_back(flags);
            instance().called.notify_all();
        };
        lib.receive_getvideostatistics = [](omt::receive_t*, omt::Statistics* statistics) {
            std::lock_guard lock(instance().mutex);
            // Grows with each turn and is above 1000 after the first, so a test can tell real
            // statistics from a zero that was never filled in.
            statistics->BytesReceived = 1000 + instance().receives;
            statistics->FramesDropped = 3;
        };
        lib.receive_setsuggestedquality = [](omt::receive_t*, int quality) {
            std::lock_guard lock(instance().mutex);
            // Wakes nobody, so a test reads the qualities after it has seen the first receive, by
            // which time a quality has been told.
            instance().qualities.push_back(quality);
        };
        return lib;
    }
};

ScriptedOmt& omtFake() { return ScriptedOmt::instance(); }

const omt::Lib* scriptedLibrary(std::string*)
{
    // Static, so the table stays valid for the whole run, however long a source holds the pointer.
    // Finding it cannot fail, so the error text is left alone.
    static const omt::Lib lib = ScriptedOmt::lib();
    return &lib;
}

InputState omtInput()
{
    InputState input;
    input.key = "omt-test";
    input.type = "OMT";
    input.source.deviceLabel = "HOST (CAM)";
    return input;
}

class OmtSourceTest : public ::testing::Test {
protected:
    void SetUp() override { omtFake().reset(); }

    std::unique_ptr<OmtSource> started(const InputState& input)
    {
        auto source = std::make_unique<OmtSource>(input, scriptedLibrary);
        // Set before start(), since a report may come at once. It runs on whichever thread
        // reports, hence the mutex; the fixture outlives the sources, which are locals of the
        // tests.
        source->onInfo = [this](const SourceInfo& info) {
            std::lock_guard lock(mutex_);
            reports_.push_back(info);
        };
        source->start();
        // Returns at the first receive, or at the refused creation when refuse is set, because no
        // receive will follow then. After about 5 s it returns anyway, and the test's own checks
        // fail.
        for (int waited = 0; waited < 5000; ++waited) {
            {
                std::lock_guard lock(omtFake().mutex);
                if (omtFake().receives > 0 || (omtFake().refuse && omtFake().creates > 0))
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return source;
    }
    std::vector<SourceInfo> reports()
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    static FramePtr latest(OmtSource& source)
    {
        // The feed's mutex covers only the copying of the pointer; the picture is then looked at
        // without it.
        std::lock_guard lock(source.feed->mutex);
        return source.feed->latest;
    }

private:
    std::mutex mutex_;
    std::vector<SourceInfo> reports_;
};

TEST_F(OmtSourceTest, AsksForItsSourceAndToldWhatCameBeforeTheReceiver)
{
    InputState input = omtInput();
    input.source.omtQuality = "High";
    auto source = std::make_unique<OmtSource>(input, scriptedLibrary);
    // There is no receiver yet, so these calls can only be remembered. Programme is the first
    // argument here but the second in the recorded pairs, so (true, false) must show up as {0, 1}.
    source->setTally(true, false);
    source->setTally(true, false);
    source->setPreview(true);
    EXPECT_FALSE(latest(*source)) << "the status picture is drawn by the receive thread";
    source->start();
    const auto receiving = [] {
        std::lock_guard lock(omtFake().mutex);
        return omtFake().receives > 0;
    };
    // Quality, tally and flags have to be told before the first receive, so one receive is enough
    // to check all of them.
    for (int waited = 0; waited < 5000 && !receiving(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard lock(omtFake().mutex);
        EXPECT_EQ(std::tuple(omtFake().created, omtFake().createTypes, omtFake().preferred), std::tuple(std::string("HOST (CAM)"), 7, 1));
        EXPECT_EQ(std::tuple(omtFake().receiveTypes, omtFake().receiveTimeout), std::tuple(6, 100));
        EXPECT_EQ(omtFake().qualities, std::vector<int>{100});
        EXPECT_EQ(omtFake().tallies, (std::vector<std::pair<int, int>>{{0, 1}})) << "the tally told once, at the making";
        EXPECT_EQ(omtFake().flags, std::vector<int>{1});
    }
    source->setTally(true, true);
    source->setTally(true, true);
    source->setPreview(false);
    EXPECT_TRUE(omtFake().waitUntil([] { return omtFake().tallies.size() >= 2 && omtFake().flags.size() >= 2; }));
    // The wait above ends as soon as two of each are there; a repeated tally would only show up in
    // the turns after it.
    omtFake().turns();  // nothing more goes out
    {
        std::lock_guard lock(omtFake().mutex);
        EXPECT_EQ(omtFake().tallies, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}})) << "a tally told twice goes once";
        EXPECT_EQ(omtFake().flags, (std::vector<int>{1, 0}));
    }
    source.reset();
    // Read without the mutex: the source is gone by now, and the receiver must have been destroyed
    // exactly once on the way.
    EXPECT_EQ(omtFake().destroys, 1);
}

// A library held in the tally (a peer that stopped reading) holds up the
// receive thread only: the caller's tally and preview return at once, and
// the latest of each goes out once the library moves again.
TEST_F(OmtSourceTest, AHeldUpLibraryNeverHoldsUpTheCaller)
{
    auto source = started(omtInput());
    {
        std::lock_guard lock(omtFake().mutex);
        omtFake().hold = true;
    }
    source->setTally(true, false);
    // Only from here on is it certain that the calls below meet a library that is stuck, and not
    // one that just has not been called yet.
    ASSERT_TRUE(omtFake().waitUntil([] { return omtFake().held == 1; })) << "the receive thread is held in the tally";
    // Runs on a thread of its own so that a blocked caller shows as a time-out here instead of
    // hanging the whole test.
    std::future<void> asked = std::async(std::launch::async, [&] {
        source->setTally(false, true);
        source->setPreview(true);
        // Replaces the (false, true) from before while the thread is still held, so that one never
        // reaches the library and only {1, 1} follows.
        source->setTally(true, true);
    });
    const bool answered = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Must come before the assertion: leaving the test destroys the future, which waits for its
    // thread, and the source, whose thread is in the library. With the hold still set neither
    // could end.
    omtFake().release();
    ASSERT_TRUE(answered) << "the caller waited on the held library";
    EXPECT_EQ(source->sourceDropped(), 3) << "the statistics of the last turn";
    SourceTiming timing;
    EXPECT_TRUE(source->timingInfo(timing) && timing.bytes >= 1000);
    EXPECT_TRUE(omtFake().waitUntil([] { return omtFake().tallies.size() >= 2 && !omtFake().flags.empty(); }));
    omtFake().turns();
    // Declared after source, so it is released before the source is destroyed; the receive thread
    // needs this mutex to finish its turn.
    std::lock_guard lock(omtFake().mutex);
    EXPECT_EQ(omtFake().tallies, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}})) << "the latest tally, once";
    EXPECT_EQ(omtFake().flags, std::vector<int>{1});
}

TEST_F(OmtSourceTest, TheUrlWithoutADeviceLabelAndNoQualityForDefault)
{
    InputState input = omtInput();
    // The label has to be absent for the URL to be used as the address; omtInput() sets one.
    input.source.deviceLabel.reset();
    input.source.url = "omt://studio:6400";
    input.source.omtQuality = "Default";
    auto source = started(input);
    std::lock_guard lock(omtFake().mutex);
    EXPECT_EQ(omtFake().created, "omt://studio:6400");
    // "Default" has the quality value 0, and for that the library is told nothing at all, rather
    // than being told 0.
    EXPECT_TRUE(omtFake().qualities.empty());
}

TEST_F(OmtSourceTest, ARefusedReceiverIsSaidAndNotTriedAgain)
{
    omtFake().refuse = true;
    auto source = started(omtInput());
    // Leaves time for a second attempt or a second report to show, if the source made one.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::vector<SourceInfo> told = reports();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].error.value_or(""), "Unable to create OMT receiver");
    EXPECT_EQ(omtFake().creates, 1);
    // Without a receiver there are no statistics, so the count is -1 for unknown and timingInfo()
    // below gives false.
    EXPECT_EQ(source->sourceDropped(), -1);
    SourceTiming timing;
    EXPECT_FALSE(source->timingInfo(timing));
}

TEST_F(OmtSourceTest, PicturesAreStampedAndTheirFormatReportedOnce)
{
    // The scripted receiver hands out no frames, so the pictures given to onVideo() below are the
    // only ones and the checks see no others.
    auto source = started(omtInput());
    // UYVY has 2 bytes a pixel: 2560 a line, times 720 lines.
    std::vector<std::uint8_t> data(1280 * 2 * 720, 0x80);
    omt::MediaFrame frame;
    frame.Type = omt::FrameVideo;
    frame.Codec = omt::codecs::UYVY;
    frame.Width = 1280;
    frame.Height = 720;
    frame.FrameRateN = 50;
    frame.FrameRateD = 1;
    frame.Data = data.data();
    frame.DataLength = int(data.size());
    const std::int64_t before = nowUs();
    source->onVideo(frame);  // no time of its own: the time it came
    FramePtr picture = latest(*source);
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->ptsUs, before);
    EXPECT_LE(picture->ptsUs, nowUs());
    EXPECT_EQ(picture->colourSpace, 709) << "720 lines without a colour space";
    // The library counts in 100 ns and the picture in microseconds, so the time is divided by 10:
    // 123456780 becomes 12345678.
    frame.Timestamp = 123456780;
    source->onVideo(frame);
    EXPECT_EQ(latest(*source)->ptsUs, 12345678);
    const std::vector<SourceInfo> told = reports();
    ASSERT_EQ(told.size(), 1u) << "the same format is told once";
    EXPECT_EQ(std::tuple(told[0].width, told[0].height, told[0].fps, told[0].clearError), std::tuple(1280, 720, 50.0, true));
    EXPECT_FALSE(told[0].hasAudio);
}

TEST_F(OmtSourceTest, MonoAt44kHzBecomesStereoAt48kHz)
{
    auto source = started(omtInput());
    // 4410 samples at 44.1 kHz are 100 ms, which is 4800 frames at 48 kHz; two such blocks make
    // the 9600 expected, give or take 2 for the resampling.
    std::vector<float> mono(4410);
    // A changing signal, so that equal channels in the result mean more than two constant or
    // silent ones would.
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = float(i % 100) / 100.0f;
    omt::MediaFrame frame;
    frame.Type = omt::FrameAudio;
    frame.Codec = omt::codecs::FPA1;
    frame.SampleRate = 44100;
    frame.Channels = 1;
    frame.SamplesPerChannel = int(mono.size());
    frame.Data = mono.data();
    frame.DataLength = int(mono.size() * sizeof(float));
    source->onAudio(frame);
    source->onAudio(frame);
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio);
    ASSERT_TRUE(ring);
    const std::uint64_t frames = ring->available();
    EXPECT_NEAR(double(frames), 2 * 4800.0, 2.0) << "two blocks of 100 ms at 48 kHz";
    std::vector<float> stereo(frames * 2);
    // Takes the sound out as well as copying it: the ring is empty after this, which the last
    // check relies on.
    ring->read(stereo.data(), frames);
    bool equal = true;
    for (std::size_t i = 0; i < frames; ++i)
        equal = equal && stereo[2 * i] == stereo[2 * i + 1];
    EXPECT_TRUE(equal) << "both channels carry the one channel";
    const std::vector<SourceInfo> told = reports();
    ASSERT_EQ(told.size(), 1u) << "sound is told once";
    EXPECT_EQ(told[0].hasAudio.value_or(false), true);

    frame.Codec = omt::fourcc('F', 'L', 'T', 'p');  // not FPA1: dropped
    source->onAudio(frame);
    // The ring was emptied above, so anything in it now could only come from the block with the
    // foreign codec.
    EXPECT_EQ(ring->available(), 0u);
}

}  // namespace
}  // namespace kvn
