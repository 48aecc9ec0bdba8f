// Work other threads run on the render thread, the production size and the
// release of an input's resources, on the recording device.
#include "double_fixture.h"

#include "render/monitor_views.h"
#include "sources/video_frame.h"

#include <QImage>
#include <future>
#include <thread>

namespace kvn::test {

namespace {

}  // namespace

// Drives a compositor on a recording device and judges it by what the device noted: live textures,
// passes and their sizes. Tests about threads park the render thread inside a frame hook or a
// task, queue work or a stop behind it, then let it go. The others start no render thread, so
// submit, setOutputSize and disposeInput work in the calling thread and the texture count can be
// read right after them. Counts are compared with a baseline taken in the same test, as the
// device's own textures are in them too.
class RenderTasks : public CompositorOnDouble {
protected:
    // While a test adds no input of its own, scene.last() is "cam", which is how the delay tests
    // set its frameDelay.
    RenderTasks() { scene.frameRate(25).input({.key = "cam", .type = "Video", .picture = picture()}); }

    static std::shared_ptr<VideoFrame> picture()
    {
        auto f = std::make_shared<VideoFrame>();
        f->format = Rgba;
        f->width = 16;
        f->height = 9;
        // The frame only points at these pixels, so they are static and outlive each frame that
        // uses them.
        static std::uint8_t pixels[16 * 9 * 4] = {};
        f->planes[0] = pixels;
        // 16 pixels of 4 bytes make a row of 64 bytes, without padding.
        f->strides[0] = 64;
        return f;
    }

    // Starts the render thread and returns once it is inside its first
    // frame's hooks, where it stays until releaseFrame.
    void holdFirstFrame()
    {
        std::promise<void> inHook;
        // get_future may be called once per promise, so a test can hold a frame only once. The
        // future is taken before the hook exists, so the hook has a valid one to wait on.
        released_ = release_.get_future().share();
        compositor->addFrameHook([this, &inHook, first = true](std::int64_t, double) mutable {
            // The hook stays registered for later frames, when inHook is gone with its stack
            // frame. Only the first call gets past this line, so later frames neither touch it nor
            // wait.
            if (!std::exchange(first, false))
                return;
            inHook.set_value();
            released_.wait();
        });
        // The hook is added before the thread starts, so the first frame cannot slip by without
        // it.
        start();
        compositor->submit(scene.plan("cam"));
        inHook.get_future().wait();
    }
    // A second call in the same test would throw, as a promise takes its value once.
    void releaseFrame() { release_.set_value(); }

    // Sizes of the render targets drawn into since the last call.
    std::set<std::pair<int, int>> drawnSizes()
    {
        std::set<std::pair<int, int>> sizes;
        for (const auto& p : gpu.passes)
            sizes.insert({p.targetWidth, p.targetHeight});
        // Clearing makes the next call report only later passes. A test that calls this twice in a
        // row gets an empty set the second time.
        gpu.passes.clear();
        return sizes;
    }

private:
    std::promise<void> release_;
    std::shared_future<void> released_;
};

TEST_F(RenderTasks, RunSyncInsideAHookOrATaskRunsAtOnce)
{
    std::thread::id hookThread;
    bool ranInHook = false;
    compositor->addFrameHook([&](std::int64_t, double) {
        hookThread = std::this_thread::get_id();
        // The hook already runs on the render thread. If runSync queued the work and waited, it
        // would wait for its own thread and never return.
        compositor->runSync([&] {
            ranInHook = true;
            compositor->runSync([] {});  // nested: no deadlock either
        });
    });
    start();
    submit(scene.plan("cam"));
    EXPECT_TRUE(ranInHook);
    EXPECT_NE(hookThread, std::this_thread::get_id());

    std::thread::id taskThread;
    // runSync returns after the work is done, so taskThread can be read on the next line without a
    // lock.
    compositor->runSync([&] { taskThread = std::this_thread::get_id(); });
    EXPECT_EQ(taskThread, hookThread) << "tasks run on the render thread";
}

TEST_F(RenderTasks, WorkQueuedWhileTheLoopEndsStillRunsAndLaterWorkRunsDirectly)
{
    holdFirstFrame();
    int ran = 0;
    // This call cannot finish while the hook holds the render thread, so it has a thread of its
    // own.
    std::thread caller([&] { compositor->runSync([&] { ++ran; }); });
    std::thread stopper([&] { compositor->stopRenderThread(); });
    // The pause only makes it likely that both calls are waiting when the frame ends. The checks
    // below hold in either order, so a slow machine does not fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let both reach the compositor
    releaseFrame();
    caller.join();  // returns whichever way its work ran
    stopper.join();
    // Exactly 1 means that the work was neither dropped by the stop nor run both by the loop and
    // by the caller. The join makes the plain int readable here.
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(compositor->renderThreadRunning());

    compositor->runSync([&] { ++ran; });
    EXPECT_EQ(ran, 2) << "without a render thread the work runs in the caller";
    EXPECT_EQ(gpu.wrongThread, 0);
}

TEST_F(RenderTasks, RunLaterReturnsWhileAFrameIsDrawnAndItsWorkIsNeverLost)
{
    holdFirstFrame();
    std::promise<std::thread::id> ranOn;
    // If runLater waited for its work, releaseFrame below would never be reached and the test
    // would hang.
    compositor->runLater([&] { ranOn.set_value(std::this_thread::get_id()); });  // returns: the frame goes on
    releaseFrame();
    const std::thread::id renderThread = ranOn.get_future().get();
    EXPECT_NE(renderThread, std::this_thread::get_id());

    // Work queued as the loop ends still runs.
    std::promise<void> held;
    std::promise<void> go;
    std::shared_future<void> going = go.get_future().share();
    compositor->runLater([&] {
        held.set_value();
        going.wait();
    });
    // Once the first task is known to be running, the next one must queue behind it, and the stop
    // comes while that one is still waiting.
    held.get_future().wait();
    std::thread::id lateThread;
    compositor->runLater([&] { lateThread = std::this_thread::get_id(); });
    std::thread stopper([&] { compositor->stopRenderThread(); });
    go.set_value();
    stopper.join();
    // A default thread id stands for no thread, so any other value proves that the work ran. It is
    // read after the join because runLater gives no sign of completion.
    EXPECT_NE(lateThread, std::thread::id()) << "the work queued at the stop ran, on one thread or the other";
    int direct = 0;
    compositor->runLater([&] { ++direct; });
    EXPECT_EQ(direct, 1) << "without a render thread the work runs in the caller";
    EXPECT_EQ(gpu.wrongThread, 0);
}

TEST_F(RenderTasks, ANewProductionSizeRedrawsEverythingAtThatSize)
{
    RenderPlan plan = scene.plan("cam");
    plan.inputViews = {"cam"};
    compositor->submit(plan);
    EXPECT_TRUE(drawnSizes().count({1920, 1080}));

    const int textures = gpu.liveTextures;
    compositor->setOutputSize(1920, 1080);
    EXPECT_EQ(gpu.liveTextures, textures) << "the same size changes nothing";
    // The check above emptied the record, so an empty set means that setting the same size drew
    // nothing.
    EXPECT_TRUE(drawnSizes().empty());

    // Each call has one good and one bad dimension. The width of 1280 in the second must not be
    // taken over on its own.
    compositor->setOutputSize(0, 720);
    compositor->setOutputSize(1280, -1);
    EXPECT_EQ(compositor->requestedWidth(), 1920) << "sizes of 0 or below are refused";

    compositor->setOutputSize(1280, 720);
    EXPECT_EQ(compositor->requestedWidth(), 1280);
    compositor->submit(plan);
    // A single pass left at 1920x1080 would fail here. Besides the new size, only the 16x9
    // picture's own size and targets 4 wide are accepted.
    for (const auto& [w, h] : drawnSizes())
        EXPECT_TRUE((w == 1280 && h == 720) || (w == 16 && h == 9) || w == 4) << w << "x" << h;
    EXPECT_EQ(compositor->readImage(ViewKind{}).size(), QSize(1280, 720));
}

// Upload plane and picture, and the view.
constexpr int kShownTextures = 1 + 1 + 1;

TEST_F(RenderTasks, AFrameDelayTakesTexturesAsItFillsAndGivesThemBackWithItsInput)
{
    compositor->submit(scene.plan({}));
    const int without = gpu.liveTextures;
    scene.last().frameDelay = 2;
    compositor->submit(scene.plan("cam"));
    // With a delay of 2 the first frame adds 3 + 1 + 1 = 5 textures. The ring takes a slot per
    // frame, not all at once.
    EXPECT_EQ(gpu.liveTextures, without + kShownTextures + 1 + 1)
        << "one slot of the ring so far, and the production-sized picture of a smaller one";
    // Six frames in all against three slots, so the count also shows that a full ring reuses its
    // slots: 3 + 3 + 1 = 7.
    for (int k = 0; k < 5; ++k)
        compositor->submit(scene.plan("cam"));
    EXPECT_EQ(gpu.liveTextures, without + kShownTextures + 3 + 1) << "a full ring of 2 + 1 slots";
    compositor->disposeInput("cam");
    EXPECT_EQ(gpu.liveTextures, without);
}

TEST_F(RenderTasks, AnInputsRemovalGivesBackTheTemporariesOfTheFramesBefore)
{
    scene.input({.key = "next", .type = "Colour"});  // holds no texture of its own
    compositor->submit(scene.plan("cam"));
    const int settled = gpu.liveTextures;
    RenderPlan mixing = scene.plan("cam");
    mixing.main.transition = TransitionPlan{.from = "cam", .to = "next", .effect = 0, .position = 0.5};
    compositor->submit(std::move(mixing));
    compositor->submit(scene.plan("cam"));
    // No transition is drawn in this frame, so what is above the settled count was left by the one
    // before.
    EXPECT_GT(gpu.liveTextures, settled) << "the pool keeps the transition's temporary for the frames after";
    // "next" holds no texture itself, so a count that falls back to the settled one can only come
    // from the pool.
    compositor->disposeInput("next");
    EXPECT_EQ(gpu.liveTextures, settled);
}

// A show replaced releases its inputs in one task of the render thread,
// their monitor cards too (no monitor asks for them again), and says so
// once the frame after it is done.
TEST_F(RenderTasks, InputsDisposedTogetherGiveBackEverything)
{
    compositor->submit(scene.plan({}));
    const int without = gpu.liveTextures;
    scene.input({.key = "second", .type = "Video", .picture = picture()});
    compositor->viewPicture(ViewKind::ofInput("second"), 208, 117);
    compositor->submit(scene.plan("second"));
    const int second = gpu.liveTextures;
    EXPECT_GT(second, without) << "the input on air holds textures";
    compositor->submit(scene.plan("cam"));
    EXPECT_GT(gpu.liveTextures, second) << "and keeps them while the next is on air";
    int released = 0;
    // A key the compositor has never seen is passed along and must not stop the others or the
    // callback.
    compositor->disposeInputs({"cam", "second", "never shown"}, [&released] { ++released; });
    EXPECT_EQ(released, 0) << "not before the device's next frame";
    // Runs kRetireFrames + 3 frames, as the card's ring goes only some frames after its input.
    for (std::int64_t i = 0; i <= MonitorViews::kRetireFrames + 2; ++i)
        compositor->submit(scene.plan({}));
    EXPECT_EQ(gpu.liveTextures, without) << "the card's ring retired with its input";
    EXPECT_EQ(released, 1);
}

TEST_F(RenderTasks, AFrameDelayMovesEveryFrameWhereNothingDrawsItsInputYet)
{
    // Nothing watches the preview, and no monitor asks for the watched
    // input: the ring still takes a picture every frame, full at the cut.
    struct Case {
        const char* where;
        bool preview;
    };
    for (const Case& c : {Case{"on the preview", true}, Case{"watched", false}}) {
        compositor->submit(scene.plan({}));
        const int without = gpu.liveTextures;
        scene.last().frameDelay = 2;
        RenderPlan plan = scene.plan({}, c.preview ? "cam" : "");
        if (!c.preview)
            plan.inputViews = {"cam"};
        for (int k = 0; k < 5; ++k)
            compositor->submit(plan);
        EXPECT_EQ(gpu.liveTextures, without + kShownTextures + 3 + 1) << c.where << ": a full ring of 2 + 1 slots";
        compositor->disposeInput("cam");
        EXPECT_EQ(gpu.liveTextures, without);
        // A fresh builder drops the delay set in this round, so the next baseline starts from an
        // undelayed input.
        scene = PlanBuilder();
        scene.frameRate(25).input({.key = "cam", .type = "Video", .picture = picture()});
    }
}

TEST_F(RenderTasks, FrameDelaysAreCappedAtSixtyFrames)
{
    scene.last().frameDelay = 100;
    // 70 frames are more than the 61 slots of a capped ring. Without the cap the ring would hold
    // 70 by now, and the difference below would be 74 instead of 65.
    for (int k = 0; k < 70; ++k)
        compositor->submit(scene.plan("cam"));
    compositor->submit(scene.plan({}));
    const int before = gpu.liveTextures;
    compositor->disposeInput("cam");
    EXPECT_EQ(before - gpu.liveTextures, kShownTextures + 61 + 1);
}

TEST_F(RenderTasks, StillPicturesAndInputsWithoutOneKeepNoDelay)
{
    scene.input({.key = "colour", .type = "Colour", .picture = picture()});
    scene.last().frameDelay = 60;
    scene.input({.key = "waiting", .type = "Video"});  // no picture yet
    scene.last().frameDelay = 60;
    compositor->submit(scene.plan({}));
    const int without = gpu.liveTextures;
    for (const char* key : {"colour", "waiting"})
        for (int k = 0; k < 5; ++k)
            compositor->submit(scene.plan(key));
    // Five frames of a delayed input would leave five ring slots, which alone is over this limit
    // of 4.
    EXPECT_LE(gpu.liveTextures, without + kShownTextures + 1) << "views only, no ring";
}

TEST_F(RenderTasks, TheShowsDelaysStayWithinTheirBudget)
{
    // Production-sized pictures: 8 MB a slot, so that the third delay of 61
    // slots would pass 1 GB; it is shown undelayed, the first two keep theirs.
    static std::vector<std::uint8_t> full(std::size_t(1920) * 1080 * 4);
    auto frame = std::make_shared<VideoFrame>();
    frame->format = Rgba;
    frame->width = 1920;
    frame->height = 1080;
    frame->planes[0] = full.data();
    frame->strides[0] = 1920 * 4;
    for (const char* key : {"a", "b", "c"}) {
        scene.input({.key = key, .type = "Video", .picture = frame});
        scene.last().frameDelay = 60;
    }
    compositor->submit(scene.plan({}));
    const int without = gpu.liveTextures;
    for (int k = 0; k < 70; ++k)
        compositor->submit(scene.plan("a", "b"));
    const int two = gpu.liveTextures;
    // A slot takes 1920 * 1080 * 4 = 8294400 bytes, so two rings of 61 come to about 965 MiB.
    // There is no extra texture as with the 16x9 picture, because this one already has the
    // production size.
    EXPECT_EQ(two - without, 2 * (kShownTextures + 61)) << "two full rings at the production size";
    for (int k = 0; k < 70; ++k)
        compositor->submit(scene.plan("c", "b"));
    EXPECT_LE(gpu.liveTextures - two, kShownTextures) << "the third delay is refused: no ring";
}

TEST_F(RenderTasks, ALongVideoDelayShrinksItsPicturesToFitTheRing)
{
    struct Case {
        double seconds, rate;
        std::optional<std::string> resolution;
        int wantW, wantH;
    };
    // 10 s at 50 frames make 500 pictures, and the width goes down in steps of 64 at 16:9 until
    // they fit. The 50 pictures of the second case fit at the size asked for. "4000x10" ends at
    // the production's size, its height of 10 dropped, and an unreadable text does not fail.
    const std::vector<Case> cases = {
        {10, 50, std::nullopt, 768, 432},   // 500 pictures: 960, 896 and 832 wide would not fit
        {2, 25, "640x360", 640, 360},
        {2, 25, "4000x10", 1920, 1080},     // never wider than the production
        {60, 60, "nonsense", 320, 180},     // never narrower than 320
    };
    for (const Case& c : cases) {
        scene = PlanBuilder();
        scene.frameRate(c.rate).input({.key = "delay", .type = "VideoDelay"});
        scene.last().source.delaySeconds = c.seconds;
        scene.last().source.resolution = c.resolution;
        gpu.passes.clear();
        compositor->submit(scene.plan("delay"));
        EXPECT_TRUE(drawnSizes().count({c.wantW, c.wantH})) << c.seconds << " s at " << c.rate;
        EXPECT_EQ(compositor->delayFrameCount("delay"), 1);
        // Every case uses the key "delay", so the ring must go before the next one, or its
        // pictures would carry over.
        compositor->disposeInput("delay");
    }
}

}  // namespace kvn::test
