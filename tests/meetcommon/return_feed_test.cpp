// The return feed over a fake engine: the picture's size and rate, the
// start and stop points of the service, the mix-minus tap following the
// module's inputs, muting, the multiview's use, the sound thread's blocks
// and a leave while the render thread is inside the hook.
#include "meetings/common/return_feed.h"

#include "audio/audio_tap.h"
#include "audio/return_tap.h"
#include "return_fixture.h"

#include <chrono>
#include <future>
#include <thread>

namespace kvn::meeting {
namespace {

// The Skeleton fixture with a FakeEngine behind the service's return feed, so a test steps frames
// by hand and reads back which captures, taps and multiview uses the feed asked for.
class ReturnSkeleton : public Skeleton {
protected:
    // Called from SetUp, when the derived members already exist. The ports capture the engine's
    // address, and TearDown drops the service before the engine is destroyed.
    ReturnPorts returnPorts() override { return engine.ports(); }
    // Leaves the module connected with these two sources, set on its first input; one is added
    // when there is none. FakeSession::join reports nothing back, so the connected state is handed
    // to the service here.
    void connectWith(const std::string& video, const std::string& audio)
    {
        if (module->moduleInputs().empty())
            keys.push_back(addInput());
        MeetingSetup setup = module->loadSetup(module->moduleInputs().front());
        setup.link = "https://x/room";
        setup.videoSource = video;
        setup.audioSource = audio;
        module->saveSetup(setup, true);
        service->onState("connected", "");
    }
    // "mm:" and the module inputs' keys.
    std::string tapOf(std::size_t inputs, char bus) const
    {
        // Takes only the first keys, so a test can still name a tap from before the latest input:
        // with k1, k2 and k3 made, tapOf(2, 'C') gives mm:k1,k2:C. The count must not exceed
        // keys.size().
        return returnTapName(std::vector<std::string>(keys.begin(), keys.begin() + std::ptrdiff_t(inputs)),
                             std::string("Bus ") + bus);
    }
    FakeEngine engine;
    std::vector<std::string> keys;  // the module inputs made
};

// The picture is fitted into 1280x720 with its shape kept, upwards too: 1x1 becomes 720x720.
// 1080x1920 scales by 0.375 to 405x720, and the expected width is the even 404.
TEST(ReturnPicture, SizeFollowsTheOutputsShape)
{
    const struct {
        int w, h, returnW, returnH;
    } cases[] = {
        {1920, 1080, 1280, 720}, {1080, 1920, 404, 720}, {2560, 1080, 1280, 540}, {1440, 1080, 960, 720},
        {7680, 4320, 1280, 720}, {1, 1, 720, 720},       {1280, 720, 1280, 720},
    };
    for (const auto& c : cases)
        EXPECT_EQ(returnSize(c.w, c.h), (std::pair{c.returnW, c.returnH})) << c.w << "x" << c.h;
}

// At 60 fps, 120 frames are two seconds: 60 pictures at 30 a second plus the one sent at once make
// 61. At 25 or 30 fps each frame goes out, and a rate of 0 holds nothing back either.
TEST(ReturnPicture, AtMostThirtyASecond)
{
    const struct {
        double fps;
        int frames, sent;
    } cases[] = {{60, 120, 61}, {50, 100, 61}, {30, 60, 60}, {25, 50, 50}, {0, 10, 10}};  // two seconds
    FakeEngine engine;
    const ReturnPorts ports = engine.ports();
    for (const auto& c : cases) {
        FakeSession session;
        ReturnTarget target("fake:return");
        target.set(true, ViewKind{}, &session);
        for (int i = 0; i < c.frames; ++i)
            target.onFrame(ports, c.fps);
        EXPECT_EQ(session.pictures, c.sent) << c.fps << " fps: 30 a second and the first at once";
    }
}

// At 48 kHz, 7200 frames are 150 ms and are cut to 1920, two blocks of 960. 4800 frames (100 ms)
// stay whole as five blocks, 1500 end in a short block of 540, and an empty ring makes no call.
TEST(ReturnSound, BacklogIsCutAndSentInBlocks)
{
    const struct {
        std::uint64_t waiting;
        std::vector<std::size_t> blocks;
    } cases[] = {{7200, {960, 960}}, {4800, {960, 960, 960, 960, 960}}, {1500, {960, 540}}, {0, {}}};
    for (const auto& c : cases) {
        AudioRing ring(2, 96000);
        const std::vector<float> frames(c.waiting * 2, 0.25f);
        ring.write(frames.data(), c.waiting);
        ReturnTapPass pass;
        std::vector<std::size_t> blocks;
        pass.run(ring, [&](const float*, std::size_t n) { blocks.push_back(n); });
        EXPECT_EQ(blocks, c.blocks) << c.waiting << " frames waiting (150 ms is cut to 40 ms)";
    }
}

// Each sample is its frame number plus a quarter per channel, so a swapped channel or a lost frame
// shows in the value; floats hold these sums exactly.
TEST(ReturnSound, EveryTapIsSentAsStereo)
{
    for (const int channels : {1, 4}) {
        AudioRing ring(channels, 96000);
        std::vector<float> frames(std::size_t(1000 * channels));
        for (int i = 0; i < 1000; ++i)
            for (int c = 0; c < channels; ++c)
                frames[std::size_t(i * channels + c)] = float(i) + 0.25f * float(c);
        ring.write(frames.data(), 1000);
        ReturnTapPass pass;
        std::vector<float> sent;
        pass.run(ring, [&](const float* samples, std::size_t n) { sent.insert(sent.end(), samples, samples + 2 * n); });
        ASSERT_EQ(sent.size(), 2000u) << channels << " channels";
        // Both ends, and the frames on either side of the 960-frame block boundary.
        for (int i : {0, 959, 960, 999}) {
            EXPECT_EQ(sent[std::size_t(2 * i)], float(i)) << channels << " channels, frame " << i;
            EXPECT_EQ(sent[std::size_t(2 * i + 1)], channels == 1 ? float(i) : float(i) + 0.25f)
                << channels << " channels, frame " << i << ": the first channel twice, else the second";
        }
    }
}

TEST_F(ReturnSkeleton, RunsWhileConnectedAndStopsOnLeave)
{
    EXPECT_EQ(engine.hooks.size(), 1u) << "one hook, made with the service";
    connectWith("Output 1", "Master");
    EXPECT_EQ(fake->sending.back(), (std::pair{true, true}));
    engine.frame();
    EXPECT_EQ(engine.lastCapture, "fake:return");
    EXPECT_EQ(fake->pictures, 1);
    EXPECT_EQ((std::pair<int, int>{fake->lastWidth, fake->lastHeight}), (std::pair{1280, 720}));
    EXPECT_EQ(service->returnFeed().tapName(), "mm:" + keys[0] + ":M");
    EXPECT_TRUE(service->returnFeed().soundThreadRunning());

    // The sound thread drains what the mix writes.
    const std::vector<float> block(2 * 480, 0.5f);
    // Written straight into the tap's ring in place of the mix; the frames reach the session on
    // the feed's own thread, hence the wait with a deadline.
    service->returnFeed().tap()->ring.write(block.data(), 480);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fake->soundFrames < 480 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(fake->soundFrames, 480u);

    module->setMuted(true);
    EXPECT_EQ(fake->sending.back(), (std::pair{true, false})) << "muting changes only the sound switch";
    EXPECT_TRUE(service->returnFeed().soundThreadRunning());
    EXPECT_EQ(engine.added.size(), 1u);

    module->leave();
    EXPECT_FALSE(service->returnFeed().soundThreadRunning());
    EXPECT_EQ(engine.removed, (std::vector<std::string>{"mm:" + keys[0] + ":M"}));
    // The hook stays in the engine after a leave and frame() still runs it, so an unchanged count
    // shows that the feed itself declined to capture.
    const int polls = engine.polls;
    engine.frame();
    EXPECT_EQ(engine.polls, polls) << "nothing captured after the leave";
}

// Bus H ends on the Master mix. A None source switches off its own half alone: without sound there
// is no tap or thread, without video no capture.
TEST_F(ReturnSkeleton, TapFollowsTheSourcesAndTheInputs)
{
    const struct {
        std::string video, audio;
        std::pair<bool, bool> sending;
        std::string tap;
        bool polled;
    } cases[] = {
        {"Output 1", "Bus C", {true, true}, ":C", true},
        {"Output 1", "Bus H", {true, true}, ":M", true},
        {"Output 1", "None", {true, false}, "", true},
        {"None", "Master", {false, true}, ":M", false},
    };
    // Made before the loop, so connectWith adds none and the rows' taps name both inputs, such as
    // mm:k1,k2:C.
    keys.push_back(addInput());
    keys.push_back(addInput());
    const std::string two = "mm:" + keys[0] + "," + keys[1];
    for (const auto& c : cases) {
        connectWith(c.video, c.audio);
        EXPECT_EQ(fake->sending.back(), c.sending) << c.video << " / " << c.audio;
        EXPECT_EQ(service->returnFeed().tapName(), c.tap.empty() ? "" : two + c.tap) << c.audio;
        EXPECT_EQ(service->returnFeed().soundThreadRunning(), !c.tap.empty()) << c.audio;
        const int polls = engine.polls;
        engine.frame();
        EXPECT_EQ(engine.polls > polls, c.polled) << c.video;
        module->leave();
    }
    connectWith("Output 1", "Bus C");
    keys.push_back(addInput());  // a third input while connected: a new tap replaces the old
    service->refreshInputs();
    EXPECT_EQ(service->returnFeed().tapName(), tapOf(3, 'C'));
    EXPECT_EQ(engine.removed.back(), tapOf(2, 'C'));
}

TEST_F(ReturnSkeleton, MutedBeforeConnectingAndTheMultiviewsUse)
{
    keys.push_back(addInput());
    module->setMuted(true);  // stored, applied at the connect
    connectWith("MultiView", "Master");
    EXPECT_EQ(fake->sending.back(), (std::pair{true, false}));
    engine.frame();
    engine.frame();
    EXPECT_EQ(engine.viewUsers, 1) << "one use however many frames";
    // A call that ends without leave() must give back the same things: the multiview use and the
    // tap.
    service->onState("closed", "lost");  // a lost call
    EXPECT_EQ(engine.viewUsers, 0);
    EXPECT_EQ(engine.removed, (std::vector<std::string>{"mm:" + keys[0] + ":M"}));
}

// Holds the render thread inside the capture, starts a leave on another thread, then lets the
// capture go on. If leave() returned before the push was done, stopped could be set first and
// FakeSession would flag the late picture.
TEST_F(ReturnSkeleton, LeaveWhileTheRenderThreadIsInTheHook)
{
    connectWith("Output 1", "None");
    std::promise<void> inside, release;
    std::shared_future<void> released = release.get_future().share();
    engine.insidePoll = [&] {
        inside.set_value();
        released.wait();
    };
    std::thread render([&] { engine.hooks.front()(1, 50); });
    inside.get_future().wait();
    engine.insidePoll = nullptr;
    std::thread gui([&] {
        module->leave();  // waits for the hook to finish its push
        fake->stopped = true;
    });
    release.set_value();
    render.join();
    gui.join();
    EXPECT_EQ(fake->pictures, 1) << "the picture in progress still went";
    EXPECT_FALSE(fake->pushedAfterStop);
    engine.hooks.front()(2, 50);
    EXPECT_EQ(fake->pictures, 1) << "afterwards the hook finds the feed inactive";

    // The service deleted while the hook stays registered: the feed is inert.
    connectWith("Output 1", "None");
    // The engine still holds the hook, which here outlives the service. TearDown calls dropService
    // once more afterwards.
    module->dropService();
    const int polls = engine.polls;
    engine.frame();
    EXPECT_EQ(engine.polls, polls);
}

}  // namespace
}  // namespace kvn::meeting
