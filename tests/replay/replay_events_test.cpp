/*
 * Checks replay events at two levels: the free functions that edit a ReplaySource directly, and
 * the engine methods that mark, select and list events in the store. The free functions keep ids,
 * order, camera angles and the shortest event length right. The engine tests need only a store and
 * a settable clock, since nothing is recorded, and read the result back from the stored settings.
 * Lists, channels and camera slots are indexed from 0, while the camera numbers kept in an event
 * count from 1.
 */
#include "model/input_state.h"
#include "model/chosen_folders.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kvn {
namespace {

using test::kStart;

// Ids in stored order, which is the order the edits below are judged by.
std::vector<int> idsOf(const ReplaySource& replay)
{
    std::vector<int> ids;
    for (const ReplayEvent& event : replay.events)
        ids.push_back(event.id);
    return ids;
}

// One second long, so the out points in the comments below follow from `in`.
ReplayEvent eventAt(double in, int list = 0)
{
    ReplayEvent event;
    event.inPoint = in;
    event.outPoint = in + 1000;
    event.list = list;
    return event;
}

// A new id is one above the highest present. With event 3 deleted the highest is 2, so the next
// event is 3 again, and an id must not be kept past the deletion of its event.
TEST(ReplayEventEdits, IdsOrderListsAndCopies)
{
    ReplaySource replay;
    EXPECT_EQ(replayAppendEvent(replay, eventAt(5000)), 1);
    EXPECT_EQ(replayAppendEvent(replay, eventAt(1000)), 2);
    EXPECT_EQ(replayAppendEvent(replay, eventAt(5000)), 3);
    EXPECT_EQ(idsOf(replay), (std::vector<int>{2, 1, 3})) << "sorted by in point, a tie after the older";
    replayDeleteEvents(replay, {3});
    EXPECT_EQ(replayAppendEvent(replay, eventAt(9000)), 3) << "the highest id is reused";

    // The unknown id 42 is skipped. The copies get the ids 4 and 5 and go to the end, although the
    // copy of event 2 has the earliest in point.
    replayCopyEvents(replay, {3, 2, 42}, 3);
    ASSERT_EQ(idsOf(replay), (std::vector<int>{2, 1, 3, 4, 5}));
    EXPECT_EQ(replay.events[3].list, 3);
    EXPECT_EQ(replay.events[3].inPoint, 1000) << "copies keep stored order: event 2 first";
    // Moving to another list changes only the list number; the event keeps its place among the
    // stored ones.
    replayMoveEvents(replay, {1}, 7);
    EXPECT_EQ(replay.events[1].list, 7);
    // A duplicate goes directly behind its original, while a copy to another list goes to the end.
    replayDuplicateEvents(replay, {2});
    EXPECT_EQ(idsOf(replay), (std::vector<int>{2, 6, 1, 3, 4, 5}));

    // Up at the top of its list changes nothing but switches autoSort off.
    replay.selectedList = 0;
    replayMoveEvent(replay, 2, -1);
    EXPECT_FALSE(replay.autoSort);
    EXPECT_EQ(idsOf(replay), (std::vector<int>{2, 6, 1, 3, 4, 5}));
    replayMoveEvent(replay, 6, +1);  // its list-0 neighbour is 3 (1 went to list 7)
    // Events 6 and 3 trade places, and event 1 between them stays where it is because it belongs
    // to another list.
    EXPECT_EQ(idsOf(replay), (std::vector<int>{2, 3, 1, 6, 4, 5}));
}

TEST(ReplayEventEdits, AnglesPointsAndClips)
{
    ReplayEvent event;
    // Numbers from 1 become indexes from 0 in the given order, and 20 is left out because no such
    // camera exists.
    event.cameras = {3, 1, 20};
    EXPECT_EQ(replayEventAngles(event), (std::vector<int>{2, 0}));
    event.cameras.clear();
    // The single camera counts only when the camera list is empty. 25 is too high and ends at the
    // last camera, index 15, while 17 is the Clips camera and gives index 16.
    event.camera = 25;
    EXPECT_EQ(replayEventAngles(event), (std::vector<int>{15}));
    event.camera = 17;
    EXPECT_EQ(replayEventAngles(event), (std::vector<int>{16}));

    const struct {
        AngleEdit edit;
        int n;
        std::vector<int> after;
    } angles[] = {{AngleEdit::On, 4, {1, 3, 4}},     {AngleEdit::On, 3, {1, 3}},      {AngleEdit::Off, 3, {1}},
                  {AngleEdit::Toggle, 3, {1}},       {AngleEdit::Toggle, 2, {1, 2, 3}}, {AngleEdit::Single, 5, {5}}};
    // Each edit starts from {3, 1} and leaves the numbers sorted. Switching on camera 3, which is
    // on already, therefore adds nothing but still reorders.
    for (const auto& c : angles) {
        ReplayEvent e;
        e.cameras = {3, 1};
        replayEditAngle(e, c.n, c.edit);
        EXPECT_EQ(e.cameras, c.after) << int(c.edit) << " " << c.n;
    }

    ReplayEvent span;
    span.inPoint = 1000;
    span.outPoint = 3000;
    // 1000 + 1800 would be 2800, but In has to stay 500 ms before Out at 3000.
    EXPECT_EQ(replayMovePoint(span, EventPoint::In, 1800), 2500) << "500 ms stay";
    // With In at 2500, 3000 is also the earliest Out that leaves 500 ms.
    EXPECT_EQ(replaySetPoint(span, EventPoint::Out, 0), 3000);
    EXPECT_EQ(replayMovePoint(span, EventPoint::Out, 1000), 4000);

    // A new event on the clip camera takes over the clip whose span covers it.
    ReplaySource replay;
    // The clip event runs from 10000 to 11000.
    ReplayEvent clip = eventAt(10000);
    clip.camera = 17;
    clip.clip = "a.mp4";
    clip.clipStart = 10000;
    clip.speed = 0.5;
    replayAppendEvent(replay, clip);
    // Starts 800 ms after the clip event's end, still within the second allowed, so it takes over
    // the clip's file and speed.
    ReplayEvent marked = eventAt(11800);
    marked.camera = 17;
    replayAppendEvent(replay, marked);
    EXPECT_EQ(replay.events.back().clip, "a.mp4");
    EXPECT_EQ(replay.events.back().speed, 0.5);
    // 14000 is 1200 ms past 12800, the latest end of a clip event so far, so nothing is taken
    // over.
    ReplayEvent late = eventAt(14000);  // the marked event, now a clip event too, ends at 12800
    late.camera = 17;
    replayAppendEvent(replay, late);
    EXPECT_TRUE(replay.events.back().clip.empty()) << "more than 1 s after the clip's end";
}

// The engine gets just the store and a clock; the calls made here need no sound, capture or disk
// service.
class ReplayEventsEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.state.inputs.clear();
        ReplayEngine::Services services;
        services.store = &store;
        services.nowMs = [this] { return now; };
        replay.attach(std::move(services));
    }

    // Adds an input without syncing the session. The returned reference points into the inputs
    // vector and is good only until the next input is added.
    InputState& addReplay(const std::string& key, const std::string& title)
    {
        ReplaySource settings;
        settings.folder = test::freshFolder("events-" + key);
        chooseFolder(store, QString::fromStdString(settings.folder));  // as the replay's folder field does
        store.state.inputs.push_back(test::replayInputState(key, title, settings));
        return store.state.inputs.back();
    }

    // Looked up afresh at each call, so it survives changes to the inputs; input "a" must exist.
    ReplaySource& config() { return *store.inputByKey("a")->source.replay; }

    Store store;
    ReplayEngine replay;
    double now = kStart;
};

TEST_F(ReplayEventsEngine, PrimaryAndSecondaryAndTheMirroredConfiguration)
{
    // Real ids start at 1, so 0 can say that no event was made.
    EXPECT_EQ(replay.addEvent(1, 2, -1), 0) << "no Replay input";
    EXPECT_EQ(replay.mode(), "AB");
    addReplay("a", "Replay - B");
    addReplay("b", "Other - B");
    // Neither title ends in A here, so the input that comes first is the primary one and the other
    // the secondary.
    EXPECT_EQ(replayInput(store)->key, "a");
    EXPECT_EQ(replayInputB(store)->key, "b");
    replay.editCfg([](ReplaySource& r) { r.channel = "B"; }, false);
    // Whole settings are compared, the folder too, which differed until the edit copied the
    // primary's settings over.
    EXPECT_EQ(*store.inputByKey("b")->source.replay, config());
    EXPECT_EQ(replay.mode(), "B");
    // An empty name follows the mode, now "B", while a named channel wins over it.
    EXPECT_EQ(replay.channelsFor(""), (std::vector<int>{1}));
    EXPECT_EQ(replay.channelsFor("A"), (std::vector<int>{0}));
    EXPECT_FALSE(store.state.unsaved) << "playback state is not structural";
}

TEST_F(ReplayEventsEngine, MarkingInLiveMode)
{
    addReplay("a", "Replay - A");
    // In then out 100 ms later, no rolls: 500 ms.
    replay.markIn();
    now += 100;
    replay.markOut();
    ASSERT_EQ(config().events.size(), 1u);
    EXPECT_DOUBLE_EQ(config().events[0].outPoint - config().events[0].inPoint, 500);
    replay.markOut();  // nothing pending
    EXPECT_EQ(config().events.size(), 1u);
    // A cancelled mark removes its event.
    replay.markIn();
    EXPECT_EQ(config().events.size(), 2u);
    replay.cancelMark();
    EXPECT_EQ(config().events.size(), 1u);

    config().postRoll = 2;
    replay.markInOut(5, false);
    // Points into the stored events, which the next mark can move in memory, so it is read before
    // that and fetched again afterwards.
    const ReplayEvent* last = replay.firstSelected();
    ASSERT_TRUE(last);
    // The clock was advanced by 100 once, so now - 100 is kStart. The event reaches 5 s back from
    // there, and the post-roll of 2 s extends it forward.
    EXPECT_DOUBLE_EQ(last->inPoint, now - 100 - 5000);
    EXPECT_DOUBLE_EQ(last->outPoint, now - 100 + 2000);
    EXPECT_EQ(replay.selectedIds(), std::vector<int>{last->id});
    EXPECT_EQ(replay.lastAddedId(), last->id);
    replay.markInOut(5, true);
    // With true the post-roll is left out, and the event ends at kStart itself.
    EXPECT_DOUBLE_EQ(replay.firstSelected()->outPoint, now - 100);
    EXPECT_DOUBLE_EQ(replay.lastEvent()->inPoint, kStart) << "the latest in point: the first mark";
    EXPECT_TRUE(store.state.unsaved) << "events are structural";
}

TEST_F(ReplayEventsEngine, SelectionFollowsTheCurrentList)
{
    addReplay("a", "Replay - A");
    const int first = replay.addEvent(kStart, kStart + 1000, 0);
    const int other = replay.addEvent(kStart + 10, kStart + 1000, 4);
    const int second = replay.addEvent(kStart - 10, kStart + 1000, 0);
    // Given in mixed order and with an event of list 4. The answer is sorted by in point and holds
    // only events of the list shown.
    replay.select({other, second, first});
    EXPECT_EQ(replay.selectedIds(), (std::vector<int>{second, first})) << "list order, list 0 only";
    replay.editCfg([](ReplaySource& r) { r.selectedList = 4; }, false);
    // Event `other` was selected all along; switching lists only changes which part of the
    // selection is seen.
    EXPECT_EQ(replay.selectedIds(), std::vector<int>{other});
    replay.editCfg([](ReplaySource& r) { r.selectedList = 99; }, false);
    EXPECT_TRUE(replay.selectedIds().empty()) << "list 19, empty";
    EXPECT_EQ(replay.listEvents(4).size(), 1u);
}

TEST_F(ReplayEventsEngine, CameraNamesAndTheEventsList)
{
    addReplay("a", "Replay - A");
    InputState camera;
    camera.key = "cam-key";
    camera.type = "Colour";
    camera.title = "Wide";
    store.state.inputs.push_back(camera);
    // The third slot names an input that does not exist, so its key has to serve as the name.
    config().cameras = {std::string("cam-key"), std::nullopt, std::string("gone")};
    EXPECT_EQ(replayCameraName(store, 0), "1 Wide");
    EXPECT_EQ(replayCameraName(store, 1), "2");
    EXPECT_EQ(replayCameraName(store, 2), "3 gone");
    EXPECT_EQ(replayCameraName(store, 16), "Clips");

    int made = 0;
    // Stands in for the host's way of adding an input, and counts how often it is asked. It does
    // not fill in list.list itself.
    const AddListInput addList = [&] {
        ++made;
        InputState list;
        list.key = "list-" + std::to_string(made);
        list.type = "List";
        list.title = "Replay Events";
        list.source.params = JsonValue(nlohmann::json{{"replayEvents", true}});
        store.state.inputs.push_back(list);
        return list.key;
    };
    replayEventsToList(store, addList, {"a.mp4", "b.mp4"}, {});
    // The second call has to find the list made by the first, so `made` stays 1. The error text
    // adds no item: two files and then one make three.
    replayEventsToList(store, addList, {"c.mp4"}, {"one failed"});
    EXPECT_EQ(made, 1);
    const InputState* list = store.inputByKey("list-1");
    ASSERT_TRUE(list && list->list);
    ASSERT_EQ(list->list->items.size(), 3u);
    EXPECT_EQ(list->list->items[2].path, "c.mp4");
}

}  // namespace
}  // namespace kvn
