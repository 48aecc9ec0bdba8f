/*
 * Checks the named functions through which shortcuts and the API control replay. Each call is
 * built as a FunctionCall and handed to ReplayEngine::handle, which has three outcomes: true when
 * the name was handled, false when it is not a replay function, and an ApiError when the call is
 * refused. The effect is then read from the stored settings or from the two playback channels.
 * Names and Values mix numbers from 1 and from 0, so many cases sit at the ends of a range.
 */
#include "model/api_error.h"
#include "model/chosen_folders.h"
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

#include <QDateTime>

#include <functional>
#include <set>

namespace kvn {
namespace {

using test::kStart;

// At 25 frames a second one frame is 40 ms, which the moves by frames below rely on.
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

    // Live is switched off so that the channels work from their own positions. Call it before
    // config(), which needs the "replay-a" input.
    void addReplay()
    {
        ReplaySource settings;
        settings.folder = test::freshFolder("functions");
        chooseFolder(store, QString::fromStdString(settings.folder));  // as the replay's folder field does
        settings.cameras = {std::string("cam1"), std::string("cam2")};
        settings.live = false;
        store.state.inputs.push_back(test::replayInputState("replay-a", "Replay - A", settings));
        replay.syncSession();
    }

    // The Channel parameter is set only when one is given, so the default case really has none. An
    // ApiError from the engine passes through to the caller.
    bool call(const std::string& name, const std::string& value = {}, const std::string& channel = {})
    {
        FunctionCall c = makeFunctionCall(name, {}, value);
        if (!channel.empty())
            c.params["Channel"] = channel;
        return replay.handle(name, c);
    }

    // Fetched from the store at each call, so it shows what the last function left there.
    ReplaySource& config() { return *store.inputByKey("replay-a")->source.replay; }

    Store store;
    ReplayEngine replay;
    double now = kStart;
};

TEST_F(ReplayFunctions, WithoutAReplayInputEveryReplayNameFails)
{
    // The missing input is reported before the name is looked at, so an unknown Replay name fails
    // the same way. SetRateSlowMotion belongs here although its name lacks the prefix.
    for (const char* name : {"ReplayMarkIn", "ReplayNoSuchThing", "SetRateSlowMotion"}) {
        try {
            call(name);
            // Reached only when nothing was thrown; without it a call that succeeds would pass
            // unnoticed.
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
    // Fast forward keeps to speeds from 1 to 4, so 10 becomes 4 and 0.5 becomes 1.
    EXPECT_TRUE(call("ReplayFastForward", "10"));
    EXPECT_DOUBLE_EQ(config().speed, 4);
    EXPECT_TRUE(call("ReplayFastForward", "0.5"));
    EXPECT_DOUBLE_EQ(config().speed, 1);

    // The letter in the name beats the Channel parameter: camera 16 goes to channel A although B
    // is asked for.
    EXPECT_TRUE(call("ReplayACamera16", "", "B"));
    EXPECT_EQ(replay.channel(0).camera, 15);
    // Without a letter the parameter decides, so only channel B changes.
    EXPECT_TRUE(call("ReplayCamera2", "", "B"));
    EXPECT_EQ(replay.channel(1).camera, 1);
    EXPECT_EQ(replay.channel(0).camera, 15);
    // "Current" follows the mode, which covers both channels here.
    EXPECT_TRUE(call("ReplayCamera3", "", "Current"));
    EXPECT_EQ(replay.channel(0).camera, 2);
    EXPECT_EQ(replay.channel(1).camera, 2);
    EXPECT_TRUE(call("ReplayCCamera1"));
    EXPECT_FALSE(call("ReplayCamera17"));
    EXPECT_FALSE(call("ReplayMarkInToOutput")) << "only event-play names take ToOutput";

    // The number in the name counts from 1 and is held within the 20 lists: 25 means index 24 and
    // becomes 19, while 0 and 1 both mean index 0.
    const struct {
        const char* name;
        int list;
    } lists[] = {{"ReplaySelectEvents25", 19}, {"ReplaySelectEvents0", 0}, {"ReplaySelectEvents1", 0},
                 {"ReplaySelectEvents20", 19}, {"ReplaySelectEvents5", 4}};
    for (const auto& c : lists) {
        EXPECT_TRUE(call(c.name));
        EXPECT_EQ(config().selectedList, c.list) << c.name;
    }
    // Too large for an int, so it is refused instead of clamped, and the list stays at 4 from the
    // last case.
    EXPECT_THROW(call("ReplaySelectEvents99999999999"), ApiError) << "never wrapped";
    EXPECT_EQ(config().selectedList, 4);
}

TEST_F(ReplayFunctions, EventsByValue)
{
    addReplay();
    // Keeps the events in the order they were added, even when the in point of one is moved below.
    config().autoSort = false;
    std::vector<int> ids;
    // Each new event becomes the selected one, so ids[4] is what the next calls act on.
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
    // The part that is no number is skipped. The first event starts playing and the other one
    // waits, so the queue holds one.
    EXPECT_TRUE(call("ReplayPlayEventsByID", std::to_string(ids[1]) + ",x," + std::to_string(ids[3])));
    EXPECT_EQ(replay.channel(0).current->eventId, ids[1]);
    EXPECT_EQ(replay.channel(0).queue.size(), 1u);

    // Selection moves, and in points by frames at 25 fps.
    replay.select({});
    EXPECT_TRUE(call("ReplaySelectNextEvent"));
    EXPECT_EQ(replay.selectedIds(), std::vector<int>{ids[0]});
    EXPECT_TRUE(call("ReplaySelectPreviousEvent"));
    EXPECT_EQ(replay.selectedIds(), std::vector<int>{ids[0]});
    // Three frames of 40 ms are 120 ms.
    EXPECT_TRUE(call("ReplayMoveSelectedInPoint", "-3"));
    EXPECT_DOUBLE_EQ(replayEventById(config(), ids[0])->inPoint, kStart - 120);
    // 100 frames would move the in point 4000 ms on, far past the out point at kStart + 500, so it
    // stops at kStart.
    EXPECT_TRUE(call("ReplayMoveSelectedInPoint", "100"));
    EXPECT_DOUBLE_EQ(replayEventById(config(), ids[0])->inPoint, kStart) << "500 ms before its out point";

    // Only the first comma splits the Value, so the text may have commas of its own.
    EXPECT_TRUE(call("ReplaySetSelectedEventTextCamera", "2,Goal, left"));
    EXPECT_EQ(replayEventById(config(), ids[0])->text, "Goal, left");
    EXPECT_TRUE(call("ReplayAppendSelectedEventText", "!"));
    EXPECT_EQ(replayEventById(config(), ids[0])->text, "Goal, left!");
    EXPECT_TRUE(call("ReplayToggleSelectedEventCamera3"));
    EXPECT_EQ(replayEventById(config(), ids[0])->cameras, (std::vector<int>{1, 3}));
    // 40 is above the last camera and becomes 16; "Single" then removes the other cameras.
    EXPECT_TRUE(call("ReplaySelectedEventSingleCameraOn", "40"));
    EXPECT_EQ(replayEventById(config(), ids[0])->cameras, std::vector<int>{16});

    // A timecode that cannot be read is ignored and not refused, so the call still counts as
    // handled.
    EXPECT_TRUE(call("ReplaySetTimecode", "not a time"));
    EXPECT_TRUE(call("ReplayDeleteSelectedEvent"));
    EXPECT_FALSE(replayEventById(config(), ids[0]));
    // Deleting an event also takes it out of the selection, so no later call acts on a missing id.
    EXPECT_TRUE(replay.selectedIds().empty());
}

// The Value forms the functions read, each against what it does: numbers
// (lenient, with their defaults), timecodes, id lists and camera angles. A
// refused Value fails with its text and changes nothing.
TEST_F(ReplayFunctions, ValueForms)
{
    addReplay();
    config().autoSort = false;
    const int first = replay.addEvent(kStart, kStart + 2000, 0);
    const int second = replay.addEvent(kStart + 3000, kStart + 5000, 0);
    // Written in local time from the wanted moment, so the expected position holds in whatever
    // time zone the test runs.
    const QString at = QDateTime::fromMSecsSinceEpoch(qint64(kStart) + 1250).toString(Qt::ISODateWithMs);
    const auto speed = [this] { return config().speed; };
    const auto position = [this] { return replay.channel(0).position; };
    // Event ids start at 1, so 0 can mean that nothing is playing.
    const auto playing = [this] { return replay.channel(0).current ? double(replay.channel(0).current->eventId) : 0; };
    const auto angles = [this, second] { return double(replayEventAngles(*replayEventById(config(), second)).size()); };
    // A refused row expects the value set before the call, which shows that nothing changed.
    // Speeds read "2x" as 2 and "0,5" as 0.5, and take 1 when there is no number. The id
    // 4294967297 is 2^32 + 1: cut down to 32 bits it would be 1, the id of an existing event, so
    // it has to be refused.
    const struct {
        const char* name;
        std::string value;
        std::function<double()> read;
        double expected;     // what `read` gives after the call
        const char* error;   // the refusal, or null
    } rows[] = {
        {"ReplaySetSpeed", "7", speed, 4, nullptr},
        {"ReplaySetSpeed", "0.25", speed, 0.25, nullptr},
        {"ReplaySetSpeed", "2x", speed, 2, nullptr},
        {"ReplaySetSpeed", "0,5", speed, 0.5, nullptr},
        {"ReplaySetSpeed", "", speed, 1, nullptr},
        {"ReplaySetSpeed", "abc", speed, 1, nullptr},
        {"ReplaySetSpeed", "nan", speed, 3, "Invalid value: nan"},
        {"ReplaySetSpeed", "inf", speed, 3, "Invalid value: inf"},
        {"ReplaySetSpeed", "1e300", speed, 3, "Invalid value: 1e300"},
        {"ReplayChangeSpeed", "-1e10", speed, 3, "Invalid value: -1e10"},
        {"ReplayFastBackward", "nan", speed, 3, "Invalid value: nan"},
        {"ReplayJumpFrames", "inf", position, kStart - 1, "Invalid value: inf"},
        {"ReplaySetTimecode", at.toStdString(), position, kStart + 1250, nullptr},
        {"ReplaySetTimecode", "10:00:00.25", position, kStart - 1, nullptr},
        {"ReplaySetTimecode", "2026-13-40T99:00:00.000", position, kStart - 1, nullptr},
        {"ReplayMoveSelectedInPoint", "1e300", position, kStart - 1, "Invalid value: 1e300"},
        {"ReplayPlayEventsByID", std::to_string(second) + ", x," + std::to_string(first), playing, double(second),
         nullptr},
        {"ReplayPlayEventsByID", "4294967297", playing, 0, "Invalid value: 4294967297"},
        {"ReplaySelectedEventCameraOn", "3", angles, 2, nullptr},
        {"ReplaySelectedEventCameraOn", "nan", angles, 1, "Invalid value: nan"},
        {"ReplayLastEventSingleCameraOn", "2", angles, 1, nullptr},
        {"ReplayMoveSelectedEvent", "1e300", [this, second] { return double(replayEventById(config(), second)->list); },
         0, "Invalid value: 1e300"},
    };
    for (const auto& row : rows) {
        // No accepted row ends at speed 3, so a call that did nothing cannot be mistaken for one
        // that worked.
        config().speed = 3;
        // Stops what an earlier row started, so `playing` begins at 0 each time.
        replay.stopEvents(false);
        replay.select({second});
        replay.editEvent(second, [](ReplayEvent& e) { e.cameras = {1}; });
        // Set last, after stopping and selecting, so that those calls cannot disturb the starting
        // position. It is not the result of any timecode that can be read.
        for (ReplayChannel* ch : {&replay.channel(0), &replay.channel(1)})
            ch->position = kStart - 1;
        const std::string what = std::string(row.name) + " " + row.value;
        if (row.error) {
            try {
                call(row.name, row.value);
                ADD_FAILURE() << what << " was not refused";
            } catch (const ApiError& error) {
                EXPECT_STREQ(error.what(), row.error) << what;
            }
        } else {
            EXPECT_TRUE(call(row.name, row.value)) << what;
        }
        // Runs for accepted and refused rows alike, since a refusal has to leave the value as it
        // was.
        EXPECT_DOUBLE_EQ(row.read(), row.expected) << what;
    }
    // Angles "1,3": the event's cameras 1 and 3 play as the indexes 0 and 2.
    replay.editEvent(second, [](ReplayEvent& e) { e.cameras = {1, 3}; });
    EXPECT_EQ(replayEventAngles(*replayEventById(config(), second)), (std::vector<int>{0, 2}));
}

// The registrations are what a user can pick from, so numbered names such as ReplayDCamera16 are
// listed one by one and not as a pattern.
TEST_F(ReplayFunctions, RegistrationsListEveryNameWithHelp)
{
    addReplay();
    const std::vector<FunctionRegistration> rows = replay.functionRegistrations();
    std::set<std::string> names;
    for (const FunctionRegistration& row : rows) {
        EXPECT_FALSE(row.help.empty()) << row.name;
        EXPECT_EQ(row.category, "Replay");
        // insert reports false for a name already in the set, which catches one registered twice.
        EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
    }
    for (const char* name : {"ReplayDCamera16", "ReplaySelectEvents20", "ReplayToggleLastEventCamera16",
                             "ReplayPlayLastEventToOutput", "ReplayMarkInOut", "ReplayMoveSelectedEvent",
                             "ReplayImportClip", "ReplayExportLastEvent", "ReplayMoveSelectedEventsToList",
                             "ReplayMarkFly", "ReplaySetSelectedEventFlySeconds", "ReplayRenderLastEventFly"})
        EXPECT_TRUE(names.count(name)) << name;
    // These are put together from parts of real names and must not be offered: cutting to output,
    // for example, has no replay form.
    for (const char* name : {"ReplayRenderLastEventFlyPoint", "ReplayCutToOutput"})
        EXPECT_FALSE(names.count(name)) << name;
}

}  // namespace
}  // namespace kvn
