#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace kvn {
namespace {

using test::kStart;

class ReplayFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.state.inputs.clear();
        ReplayEngine::Services services;
        services.store = &store;
        services.nowMs = [this] { return now; };
        services.frameRate = [] { return 25.0; };
        services.activeInput = [] { return std::optional<std::string>("colour"); };
        replay.attach(std::move(services));
    }

    void addReplay()
    {
        ReplaySource settings;
        settings.folder = test::freshFolder("functions");
        settings.cameras = {std::string("cam1"), std::string("cam2")};
        settings.live = false;
        store.state.inputs.push_back(test::replayInputState("replay-a", "Replay - A", settings));
        replay.syncSession();
    }

    bool call(const std::string& name, const std::string& value = {}, const std::string& channel = {})
    {
        FunctionCall c = makeFunctionCall(name, {}, value);
        if (!channel.empty())
            c.params["Channel"] = channel;
        return replay.handle(name, c);
    }

    ReplaySource& config() { return *store.inputByKey("replay-a")->source.replay; }

    Store store;
    ReplayEngine replay;
    double now = kStart;
};

TEST_F(ReplayFunctions, WithoutAReplayInputEveryReplayNameFails)
{
    for (const char* name : {"ReplayMarkIn", "ReplayNoSuchThing", "SetRateSlowMotion"}) {
        try {
            call(name);
            ADD_FAILURE() << name << " did not fail";
        } catch (const ApiError& error) {
            EXPECT_STREQ(error.what(), "No Instant Replay input") << name;
        }
    }
    EXPECT_FALSE(call("CutToOutput")) << "not a replay name";
}

TEST_F(ReplayFunctions, ValuesCamerasListsAndUnknownNames)
{
    addReplay();
    const struct {
        const char* value;
        double speed;
    } speeds[] = {{"7", 4}, {"0.25", 0.25}, {"nan", 1}, {"inf", 1}, {"1e300", 4}, {"", 1}, {"abc", 1}, {"2x", 2}};
    for (const auto& c : speeds) {
        config().speed = 3;
        EXPECT_TRUE(call("ReplaySetSpeed", c.value));
        EXPECT_DOUBLE_EQ(config().speed, c.speed) << c.value;
    }
    EXPECT_TRUE(call("ReplayFastForward", "10"));
    EXPECT_DOUBLE_EQ(config().speed, 4);
    EXPECT_TRUE(call("ReplayFastForward", "0.5"));
    EXPECT_DOUBLE_EQ(config().speed, 1);

    EXPECT_TRUE(call("ReplayACamera16", "", "B"));
    EXPECT_EQ(replay.channel(0).camera, 15);
    EXPECT_TRUE(call("ReplayCamera2", "", "B"));
    EXPECT_EQ(replay.channel(1).camera, 1);
    EXPECT_EQ(replay.channel(0).camera, 15);
    EXPECT_TRUE(call("ReplayCamera3", "", "Current"));
    EXPECT_EQ(replay.channel(0).camera, 2);
    EXPECT_EQ(replay.channel(1).camera, 2);
    EXPECT_TRUE(call("ReplayCCamera1"));
    EXPECT_FALSE(call("ReplayCamera17"));
    EXPECT_FALSE(call("ReplayMarkInToOutput")) << "only event-play names take ToOutput";

    const struct {
        const char* name;
        int list;
    } lists[] = {{"ReplaySelectEvents25", 19}, {"ReplaySelectEvents0", 0}, {"ReplaySelectEvents1", 0},
                 {"ReplaySelectEvents20", 19}, {"ReplaySelectEvents5", 4}};
    for (const auto& c : lists) {
        EXPECT_TRUE(call(c.name));
        EXPECT_EQ(config().selectedList, c.list) << c.name;
    }
    EXPECT_THROW(call("ReplaySelectEvents99999999999"), ApiError) << "never wrapped";
    EXPECT_EQ(config().selectedList, 4);
}

TEST_F(ReplayFunctions, EventsByValue)
{
    addReplay();
    config().autoSort = false;
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(replay.addEvent(kStart + i * 1000, kStart + i * 1000 + 500, 0));
    EXPECT_TRUE(call("ReplayCopySelectedEvent", "3"));
    EXPECT_EQ(replay.listEvents(3).size(), 1u) << "Value 3: the list ReplaySelectEvents4 shows";
    EXPECT_TRUE(call("ReplayMoveSelectedEvent", "-1"));
    EXPECT_EQ(replayEventById(config(), ids[4])->list, 0) << "clamped to 0";

    // "ReplayPlayEvent": Value 0 or none plays the last of five; 5 plays nothing.
    EXPECT_TRUE(call("ReplayPlayEvent", "5"));
    EXPECT_FALSE(replay.channel(0).current);
    EXPECT_TRUE(call("ReplayPlayEvent"));
    ASSERT_TRUE(replay.channel(0).current);
    EXPECT_EQ(replay.channel(0).current->eventId, ids[4]);
    EXPECT_TRUE(call("ReplayStopEvents"));
    EXPECT_TRUE(call("ReplayPlayEventsByID", std::to_string(ids[1]) + ",x," + std::to_string(ids[3]) +
                                                ",99999999999"));
    EXPECT_EQ(replay.channel(0).current->eventId, ids[1]);
    EXPECT_EQ(replay.channel(0).queue.size(), 1u);

    // Selection moves, and in points by frames at 25 fps.
    replay.select({});
    EXPECT_TRUE(call("ReplaySelectNextEvent"));
    EXPECT_EQ(replay.selectedIds(), std::vector<int>{ids[0]});
    EXPECT_TRUE(call("ReplaySelectPreviousEvent"));
    EXPECT_EQ(replay.selectedIds(), std::vector<int>{ids[0]});
    EXPECT_TRUE(call("ReplayMoveSelectedInPoint", "-3"));
    EXPECT_DOUBLE_EQ(replayEventById(config(), ids[0])->inPoint, kStart - 120);
    EXPECT_TRUE(call("ReplayMoveSelectedInPoint", "100"));
    EXPECT_DOUBLE_EQ(replayEventById(config(), ids[0])->inPoint, kStart) << "500 ms before its out point";

    EXPECT_TRUE(call("ReplaySetSelectedEventTextCamera", "2,Goal, left"));
    EXPECT_EQ(replayEventById(config(), ids[0])->text, "Goal, left");
    EXPECT_TRUE(call("ReplayAppendSelectedEventText", "!"));
    EXPECT_EQ(replayEventById(config(), ids[0])->text, "Goal, left!");
    EXPECT_TRUE(call("ReplayToggleSelectedEventCamera3"));
    EXPECT_EQ(replayEventById(config(), ids[0])->cameras, (std::vector<int>{1, 3}));
    EXPECT_TRUE(call("ReplaySelectedEventSingleCameraOn", "40"));
    EXPECT_EQ(replayEventById(config(), ids[0])->cameras, std::vector<int>{16});

    EXPECT_TRUE(call("ReplaySetTimecode", "not a time"));
    EXPECT_TRUE(call("ReplayDeleteSelectedEvent"));
    EXPECT_FALSE(replayEventById(config(), ids[0]));
    EXPECT_TRUE(replay.selectedIds().empty());
}

TEST_F(ReplayFunctions, RegistrationsListEveryNameWithHelp)
{
    addReplay();
    const std::vector<FunctionRegistration> rows = replay.functionRegistrations();
    std::set<std::string> names;
    for (const FunctionRegistration& row : rows) {
        EXPECT_FALSE(row.help.empty()) << row.name;
        EXPECT_EQ(row.category, "Replay");
        EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
    }
    for (const char* name : {"ReplayDCamera16", "ReplaySelectEvents20", "ReplayToggleLastEventCamera16",
                             "ReplayPlayLastEventToOutput", "ReplayMarkInOut", "ReplayMoveSelectedEvent"})
        EXPECT_TRUE(names.count(name)) << name;
    for (const char* name : {"ReplayImportClip", "ReplayExportLastEvent", "ReplayMoveSelectedEventsToList",
                             "ReplayMarkFly", "ReplayCutToOutput"})
        EXPECT_FALSE(names.count(name)) << name;
}

}  // namespace
}  // namespace kvn
