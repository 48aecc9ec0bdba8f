/*
 * Plays back two recorded cameras through a ReplayEngine and checks positions, sequence state, and
 * the transitions and triggers it asks for. No real time has to pass: the engine reads a clock the
 * test holds, and run moves it on and ticks the engine. The services given to the engine write
 * down what it asks and change the active input, so a sequence's cut in and its cut back can both
 * be followed. Settings live in the store, where the tests and the engine both read and change
 * them.
 */
#include "model/input_state.h"
#include "model/chosen_folders.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

using test::kStart;

// A Replay input on two recorded cameras (10 s each, a picture every
// 40 ms), a main mix whose active input the test holds, triggers and
// transitions written down.
class ReplayPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.state.inputs.clear();
        for (const char* key : {"cam1", "cam2", "colour"}) {
            InputState input;
            input.key = key;
            input.type = "Colour";
            input.title = key;
            store.state.inputs.push_back(input);
        }
        ReplaySource settings;
        // The folder bears the running test's name, so no test here finds the recordings of
        // another.
        settings.folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        chooseFolder(store, QString::fromStdString(settings.folder));  // as the replay's folder field does
        settings.cameras = {std::string("cam1"), std::string("cam2")};
        // Camera numbers in the settings count from 1, while channels and recorders count from 0:
        // cameraA = 1 puts camera 0 on channel 0.
        settings.cameraA = 1;
        settings.cameraB = 2;
        settings.live = false;
        settings.inTransition = {.effect = "Fade", .duration = 500};
        settings.outTransition = {.effect = "Merge", .duration = 250};
        store.state.inputs.push_back(test::replayInputState("replay-a", "Replay - A", settings));

        ReplayEngine::Services services;
        services.store = &store;
        services.nowMs = [this] { return now; };
        services.activeInput = [this] { return std::optional<std::string>(active); };
        // Taking the key as active makes activeInput answer as after a real switch; without it the
        // engine would still read "colour" as active while the sequence plays.
        services.transition = [this](const std::string& effect, double duration, const std::string& key) {
            transitions.push_back(effect + " " + std::to_string(int(duration)) + " " + key);
            active = key;
        };
        services.fireTriggers = [this](const std::string& key, const std::string& event) {
            triggers.push_back(key + " " + event);
        };
        replay.attach(std::move(services));
        replay.syncSession();
        for (int camera : {0, 1}) {
            auto recorder = replay.recorder(camera);
            recorder->setQueueLimit(300);
            for (int i = 0; i < 250; ++i)
                recorder->pushDroppingOldest(test::noisePicture(16, 10, kStart + i * 40.0, unsigned(i)));
            recorder->finish();
        }
    }

    ReplaySource& config() { return *store.inputByKey("replay-a")->source.replay; }
    // The camera list is set by a second call; its numbers count from 1, and its order is the
    // order in which the angles play.
    int addEvent(double in, double out, std::vector<int> cameras = {1})
    {
        const int id = replay.addEvent(in, out, 0);
        replay.editEvent(id, [&](ReplayEvent& e) { e.cameras = cameras; });
        return id;
    }
    // Advances the clock by `ms` in frames of 20 ms.
    void run(double ms)
    {
        for (double t = 0; t < ms; t += 20) {
            now += 20;
            replay.tick(now);
        }
    }

    Store store;
    ReplayEngine replay;
    // About ten seconds past the last picture, so an edge taken from the clock would not pass for
    // one taken from the recording.
    double now = kStart + 20000;
    std::string active = "colour";
    std::vector<std::string> transitions, triggers;
};

TEST_F(ReplayPlayback, CamerasFollowTheSettingsAndTheRecordedSpan)
{
    EXPECT_EQ(replay.channel(0).camera, 0);
    EXPECT_EQ(replay.channel(1).camera, 1);
    EXPECT_DOUBLE_EQ(replay.liveEdge(-1), kStart + 249 * 40);
    EXPECT_DOUBLE_EQ(replay.bufferStart(-1), kStart);
    replay.setCamera(1, 0);
    EXPECT_EQ(config().cameraB, 1);
    replay.setCamera(0, 17);  // ignored
    EXPECT_EQ(replay.channel(0).camera, 0);

    // Live: the channels show 40 ms behind the newest picture.
    replay.setLive(true);
    replay.tick(now);
    EXPECT_DOUBLE_EQ(replay.channel(0).position, kStart + 249 * 40 - 40);
    // Seeking leaves live mode and stays inside the recording.
    replay.seek(kStart - 5000);
    EXPECT_FALSE(config().live);
    EXPECT_DOUBLE_EQ(replay.channel(0).position, kStart);
    replay.seek(kStart + 1e6);
    EXPECT_DOUBLE_EQ(replay.channel(1).position, kStart + 249 * 40) << "mode AB moves both";
    replay.stepFrames(0, -3);
    EXPECT_DOUBLE_EQ(replay.channel(0).position, kStart + 246 * 40);

    const struct {
        double asked, stored;
    } speeds[] = {{7, 4}, {-1, 0}, {0.5, 0.5}, {std::nan(""), 0}};
    for (const auto& c : speeds) {
        // Speeds outside 0 to 4 are stored as the nearer end, and NaN as 0, since a NaN speed
        // would turn any position reckoned from it into NaN.
        replay.setSpeed(c.asked);
        EXPECT_DOUBLE_EQ(config().speed, c.stored) << c.asked;
    }
}

TEST_F(ReplayPlayback, ReversePlayStopsAtTheRecordingsStart)
{
    replay.seek(kStart + 200);
    replay.editCfg([](ReplaySource& r) { r.reverse = true; }, false);
    replay.playPause();
    EXPECT_TRUE(replay.channel(0).playing);
    // 400 ms outlast the 200 ms that lie before the seek point; the position has to end on the
    // first picture exactly and not pass it.
    run(400);
    EXPECT_DOUBLE_EQ(replay.channel(0).position, kStart);
    EXPECT_FALSE(replay.channel(0).playing);
}

TEST_F(ReplayPlayback, ASequenceCutsInPlaysEveryAngleAndCutsBackOnce)
{
    const int first = addEvent(kStart + 1000, kStart + 1400, {2, 1});
    const int second = addEvent(kStart + 3000, kStart + 3200, {1});
    const int open = replay.addEvent(kStart + 5000, 0, 0);  // not complete: skipped
    replay.playEvents({first, open, second}, true, true);
    const ReplayChannel& a = replay.channel(0);
    // Two angles of the first event and one of the second make 3; the open event adds none.
    EXPECT_EQ(a.sequenceTotal, 3);
    ASSERT_TRUE(a.current);
    EXPECT_EQ(a.current->camera, 1) << "angles in stored order: camera 2 first";
    EXPECT_EQ(transitions, std::vector<std::string>{"Fade 500 replay-a"});
    // Each angle plays the event's whole 400 ms, so 420 ms are just into the second angle, 840 are
    // into the second event, and 1240 are past its 200 ms, which end at 1000.
    run(420);
    EXPECT_EQ(a.current->camera, 0) << "the second angle of the first event";
    EXPECT_EQ(a.itemsStarted, 2);
    run(420);
    EXPECT_EQ(a.current->eventId, second);
    EXPECT_TRUE(triggers.empty());
    run(400);
    EXPECT_FALSE(a.sequenceActive);
    EXPECT_FALSE(a.playing);
    EXPECT_DOUBLE_EQ(a.position, kStart + 3200);
    EXPECT_EQ(triggers, std::vector<std::string>{"replay-a OnReplayEventsCompleted"});
    EXPECT_EQ(transitions, (std::vector<std::string>{"Fade 500 replay-a", "Merge 250 colour"}));
    run(400);
    EXPECT_EQ(triggers.size(), 1u) << "completion fires once per sequence";
}

TEST_F(ReplayPlayback, ContinuePlaybackKeepsTheChannelRunning)
{
    config().continuePlayback = true;
    config().speed = 2;
    const int id = addEvent(kStart + 1000, kStart + 1400);
    replay.playEvents({id}, false, false);
    EXPECT_TRUE(transitions.empty()) << "not to the output";
    // At speed 2 the 400 ms event is over after 200 ms, so 220 are past its end.
    run(220);
    EXPECT_FALSE(replay.channel(0).sequenceActive);
    EXPECT_TRUE(replay.channel(0).playing);
    const double at = replay.channel(0).position;
    run(100);
    EXPECT_NEAR(replay.channel(0).position, at + 200, 1e-6) << "free play at the configured speed";
    // Stopping a sequence that already ended cuts nothing back.
    replay.stopEvents(true);
    EXPECT_TRUE(transitions.empty());
}

}  // namespace
}  // namespace kvn
