// Pictures the render thread takes from the inputs' feeds: queued pictures,
// the renderer's drop counts, and the newest pictures of flywheel frames.
// On the recording device; a picture's width is its number.
#include "double_fixture.h"

#include "sources/frame_feed.h"

namespace kvn::test {

namespace {

constexpr std::int64_t kT0 = SimulatedClock::kStart;

// The pixels are one shared static row of 256 bytes, so an id may be at most 64 (4 bytes a pixel).
// The width is what tells the pictures apart in the recorded draws.
FramePtr numbered(int id)
{
    static std::uint8_t pixels[4 * 64] = {};
    auto f = std::make_shared<VideoFrame>();
    f->format = Rgba;
    f->width = id;
    f->height = 1;
    f->planes[0] = pixels;
    f->strides[0] = 4 * 64;
    return f;
}

}  // namespace

class FeedFrames : public CompositorOnDouble {
protected:
    FeedFrames() { scene.frameRate(25).input({.key = "cam"}); }

    // The frame state of the tick: the feed's latest picture as the engine snapshots it.
    RenderPlan tick(double rate = 25, bool paused = false)
    {
        // The counter and the picture are read here, once: whatever is published after tick()
        // returns can be reached only through the feed itself, which the genlock test relies on.
        auto state = scene.state();
        FeedSnapshot& entry = state->feeds["cam"];
        entry.feed = feed;
        entry.counter = std::uint64_t(feed->serial.load());
        entry.picture = feed->latestFrame();
        entry.measuredRate = rate;
        entry.paused = paused;
        RenderPlan plan;
        plan.main.programme = "cam";
        plan.frameState = state;
        return plan;
    }

    // Numbers of the pictures converted since the last call.
    std::vector<int> converted()
    {
        // The target width of a convert draw gives back the number set by numbered(). Clearing the
        // list also lets a test discard draws it does not want to judge, by calling this and
        // ignoring the result.
        std::vector<int> ids;
        for (const auto& d : gpu.draws)
            if (d.program == GpuProgram::Convert)
                ids.push_back(d.targetWidth);
        gpu.draws.clear();
        return ids;
    }

    std::shared_ptr<FrameFeed> feed = std::make_shared<FrameFeed>();
};

TEST_F(FeedFrames, AQueuedSourceInStepKeepsOnePictureWaitingAndCountsTheRest)
{
    feed->enqueue(numbered(1));
    submit(tick());  // the first frame of a feed only starts its counting
    // The counter goes from 1 to 4, three new pictures for one frame: 2 is dropped, 3 is shown and
    // 4 waits for the next frame, so one drop is counted.
    for (const int id : {2, 3, 4})
        feed->enqueue(numbered(id));
    submit(tick());
    EXPECT_EQ(converted(), (std::vector{1, 3})) << "the oldest surplus dropped, one left waiting";
    submit(tick());
    EXPECT_EQ(converted(), (std::vector{4}));
    submit(tick());
    EXPECT_TRUE(converted().empty()) << "nothing new: nothing converted again";
    EXPECT_EQ(compositor->droppedFrames("cam"), 1);
    EXPECT_EQ(compositor->timingDrops("cam"), 0) << "a queue's surplus is not lost to timing";
    EXPECT_EQ(compositor->passedOverPictures("cam"), 1);
    EXPECT_EQ(records()[1].dropped, 1);
}

TEST_F(FeedFrames, AQueuedSourceShowsThePictureBeforeItsNewestWhateverItsRate)
{
    // In step, running ahead (after a loop point, or a faster camera) or not
    // yet measured: its pictures reach the frames at one latency.
    for (const double rate : {25.0, 30.0, 50.0, 0.0}) {
        // A new feed each round, so the count starts over, and the pictures 1 and 2 that the first
        // frame leaves out are no drops, even at the output's own rate of 25.
        feed = std::make_shared<FrameFeed>();
        for (const int id : {1, 2, 3, 4})
            feed->enqueue(numbered(id));
        submit(tick(rate));
        EXPECT_EQ(converted(), (std::vector{3})) << rate << " a second";
        feed->enqueue(numbered(5));
        submit(tick(rate));
        EXPECT_EQ(converted(), (std::vector{4})) << rate << " a second: the one waiting";
    }
    EXPECT_EQ(compositor->droppedFrames("cam"), 0) << "a source running ahead or unmeasured is not counted";
}

TEST_F(FeedFrames, APausedInputKeepsItsPictureWhileItsQueueIsTaken)
{
    feed->enqueue(numbered(1));
    submit(tick());
    EXPECT_EQ(converted(), (std::vector{1}));
    for (const int id : {2, 3, 4})
        feed->enqueue(numbered(id));
    submit(tick(25, true));
    EXPECT_TRUE(converted().empty());
    EXPECT_EQ(compositor->droppedFrames("cam"), 0) << "what a paused input skips is no drop";
}

TEST_F(FeedFrames, RendererDropsFollowTheDeliveryCounter)
{
    struct Case {
        const char* what;
        std::vector<std::uint64_t> counters;  // the snapshot's counter at each frame
        double rate;
        std::int64_t skipped, timing;
        std::int64_t passed;  // every picture never shown, the faster sources' too
    };
    // The first counter only sets the start. In {1, 1, 4} the last step brings 3 pictures, of
    // which 2 are skipped; the frame before brought none, and just 1 counts as timing. Rate 26 is
    // 4 % above 25, beyond the 3 % limit, so {1, 10, 20} drops nothing but passes over 8 + 9 = 17.
    const std::vector<Case> cases = {
        {"one picture a frame", {1, 2, 3, 4}, 25, 0, 0, 0},
        {"three in one frame after a quiet spell", {1, 1, 4}, 25, 2, 1, 2},
        {"two in one frame, none in the next", {1, 3, 3}, 25, 1, 1, 1},
        {"faster than the output by more than 3 %", {1, 10, 20}, 26, 0, 0, 17},
        {"no steady rate yet", {1, 10}, 0, 0, 0, 8},
        {"a huge jump", {1, 5000}, 25, 4998, 4000, 1000},
    };
    for (const Case& c : cases) {
        // The case's name is the input key, so the cases keep separate counts in the one
        // compositor they share. The huge jump must stay last: records().back() below is its
        // frame.
        const std::string key = c.what;
        PlanBuilder s;
        s.frameRate(25).input({.key = key});
        for (const std::uint64_t counter : c.counters) {
            auto state = s.state();
            state->feeds[key] = FeedSnapshot{.picture = numbered(1), .counter = counter, .feed = feed,
                                             .measuredRate = c.rate};
            RenderPlan plan;
            plan.frameState = state;
            submit(std::move(plan));
        }
        EXPECT_EQ(compositor->droppedFrames(key), c.skipped) << c.what;
        EXPECT_EQ(compositor->timingDrops(key), c.timing) << c.what;
        EXPECT_EQ(compositor->passedOverPictures(key), c.passed) << c.what;
    }
    EXPECT_EQ(records().back().dropped, 1000) << "an input adds at most 1000 to a frame's count";
    compositor->resetInputStats();
    EXPECT_EQ(compositor->droppedFrames("a huge jump"), 0);
    EXPECT_EQ(compositor->timingDrops("a huge jump"), 0);
    EXPECT_EQ(compositor->passedOverPictures("a huge jump"), 1000) << "what was passed over stays counted";
    EXPECT_EQ(compositor->droppedFrames("nobody"), 0);
}

TEST_F(FeedFrames, ARestartedSourceOrAVirtualCopyCountsNothing)
{
    auto other = std::make_shared<FrameFeed>();
    scene.input({.key = "copy"});
    scene.last().virtualOf = "cam";
    // From 1 to 9 would be 7 pictures skipped, but the feed changed in between, so 9 is a new
    // start; 9 to 10 is then one picture for one frame.
    for (const auto& [f, counter] : {std::pair{feed, 1}, std::pair{other, 9}, std::pair{other, 10}}) {
        auto state = scene.state();
        for (const char* key : {"cam", "copy"})
            state->feeds[key] = FeedSnapshot{.picture = numbered(1), .counter = std::uint64_t(counter), .feed = f,
                                             .measuredRate = 25};
        RenderPlan plan;
        plan.frameState = state;
        submit(std::move(plan));
    }
    EXPECT_EQ(compositor->droppedFrames("cam"), 0);
    EXPECT_EQ(compositor->droppedFrames("copy"), 0);
    EXPECT_EQ(compositor->passedOverPictures("cam"), 0) << "a new feed starts counting again";
    EXPECT_EQ(compositor->passedOverPictures("copy"), 0);
}

TEST_F(FeedFrames, FlywheelFramesShowTheNewestPictureAndAskProducersForOne)
{
    feed->publish(numbered(1));
    int pulls = 0;
    start();
    submit(tick());
    EXPECT_EQ(converted(), (std::vector{1}));

    feed->publish(numbered(2));
    // At 25 frames a second a frame lasts 40 ms: one flywheel frame falls within these 60 ms and
    // one more by 100 ms, so each wait converts a single picture and pulls ends at 1.
    clock.runUntil(kT0 + 60 * kMs);
    EXPECT_EQ(converted(), (std::vector{2})) << "no new plan: the flywheel frame shows the feed's newest picture";

    feed->setPull([&] { feed->publish(numbered(3 + pulls++)); });
    clock.runUntil(kT0 + 100 * kMs);
    EXPECT_EQ(converted(), (std::vector{3})) << "the picture for the frame's time, made on request";
    EXPECT_EQ(pulls, 1);
    // The feed is a fixture member and outlives pulls, which the callback holds by reference, so
    // the callback is taken out before the test returns.
    feed->setPull({});
}

TEST_F(FeedFrames, AFramePacedByTheGenlockInputShowsThePicturesThatArrivedWithIt)
{
    feed->publish(numbered(1));
    start();
    submit(tick());
    compositor->setGenlock(true);
    // The order matters: the plan is built while 1 is the latest picture, then 2 arrives, so only
    // a frame that asks the feed again can show 2.
    RenderPlan plan = tick();
    feed->publish(numbered(2));  // after the tick took its snapshot
    submit(std::move(plan));
    // Discards any draws made by the submit, so the next call sees just those of the frame that
    // genlockPicture() sets off.
    converted();
    compositor->genlockPicture();
    clock.settle();
    EXPECT_EQ(converted(), (std::vector{2}));
    EXPECT_EQ(records().back().flags, FrameGenlockActive | FrameGenlockPicture);
}

}  // namespace kvn::test
