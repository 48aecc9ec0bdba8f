// The event list's edits over the Replay input's configuration, and the
// hand-off of exported events to a List input.
#include "replay/replay_events.h"

#include "app/log.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"

#include <QString>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Finds the Replay inputs in the store and edits their event lists. The functions that take a
// ReplaySource or ReplayEvent change just that object, leaving it to the caller to bring the
// change into the store; replayEventsToList patches the store itself. All lists share one vector,
// where an event's `list` field tells its list and the vector's order is the order within it. New
// ids come from replayNextEventId. Returned pointers refer into the state or vector passed in, so
// they must not be kept across an edit that may move its elements.
constexpr double kClipCoverSlackMs = 1000;

bool chosen(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The second test guarantees that `source.replay` is set, which lets replayConfig dereference it
// unchecked.
bool isCandidate(const InputState& input)
{
    return inputKind(input.type).role == InputRole::Replay && input.source.replay;
}

bool endsWithB(const InputState& input) { return input.title.ends_with(" - B"); }

}  // namespace

const InputState* replayInput(const Store& store)
{
    const InputState* first = nullptr;
    for (const InputState& input : store.state.inputs) {
        if (!isCandidate(input))
            continue;
        if (!endsWithB(input))
            return &input;
        // Remembered as a fallback: if every Replay input's title ends with " - B", the first of
        // them is the primary.
        first = first ? first : &input;
    }
    return first;
}

const ReplaySource* replayConfig(const Store& store)
{
    const InputState* input = replayInput(store);
    return input ? &*input->source.replay : nullptr;
}

// Starts from the primary so that one input never fills both roles. With "Replay" and "Replay 2"
// the second is returned although it lacks the suffix; a lone Replay input gives null.
const InputState* replayInputB(const Store& store)
{
    const InputState* primary = replayInput(store);
    const InputState* other = nullptr;
    for (const InputState& input : store.state.inputs) {
        if (&input == primary || !isCandidate(input))
            continue;
        if (endsWithB(input))
            return &input;
        other = other ? other : &input;
    }
    return other;
}

const ReplayEvent* replayEventById(const ReplaySource& replay, int id)
{
    for (const ReplayEvent& event : replay.events)
        if (event.id == id)
            return &event;
    return nullptr;
}

// Turns the event's 1-based camera numbers into 0-based angles, dropping those out of range: {3,
// 0, 5} gives {2, 4}. The result is never empty, because an event without usable angles falls back
// to its own camera, clamped to 0..15.
std::vector<int> replayEventAngles(const ReplayEvent& event)
{
    if (event.camera == kClipsCamera + 1)
        return {kClipsCamera};
    std::vector<int> angles;
    for (int number : event.cameras)
        if (number >= 1 && number <= 16)
            angles.push_back(number - 1);
    if (angles.empty())
        angles.push_back(std::clamp(event.camera - 1, 0, 15));
    return angles;
}

std::string replayCameraName(const Store& store, int index)
{
    if (index == kClipsCamera)
        return "Clips";
    const ReplaySource* replay = replayConfig(store);
    // The bounds are tested before the slot is read, and a slot may be unset or empty. Index 2
    // with an input titled "Goal" gives "3 Goal"; if the input is gone, its key stands in for the
    // title.
    if (replay && index >= 0 && index < int(replay->cameras.size()) && replay->cameras[std::size_t(index)] &&
        !replay->cameras[std::size_t(index)]->empty()) {
        const std::string& key = *replay->cameras[std::size_t(index)];
        const InputState* input = store.inputByKey(key);
        return std::to_string(index + 1) + " " + (input ? input->title : key);
    }
    return std::to_string(index + 1);
}

// Clamped so that a stored selection outside the lists still names an existing one.
int replayCurrentList(const ReplaySource& replay) { return std::clamp(replay.selectedList, 0, kReplayLists - 1); }

// Ids {2, 7} give 8 and an empty list gives 1, so 0 stays free to mean "no event". Once event 7 is
// deleted the next id is 3, so ids can be reused, and state kept by id must allow for that.
int replayNextEventId(const ReplaySource& replay)
{
    int largest = 0;
    for (const ReplayEvent& event : replay.events)
        largest = std::max(largest, event.id);
    return largest + 1;
}

int replayAppendEvent(ReplaySource& replay, ReplayEvent event)
{
    event.id = replayNextEventId(replay);
    // A new event on the Clips camera takes the clip, its start and its speed from a stored clip
    // event that covers its in point. With a clip start of 5000 and an out point of 9000, in
    // points from 5000 to 10000 match. The loop runs on after a match, so the last one in stored
    // order wins.
    if (event.camera == kClipsCamera + 1)
        for (const ReplayEvent& clip : replay.events)
            if (clip.camera == kClipsCamera + 1 && !clip.clip.empty() && clip.clipStart <= event.inPoint &&
                event.inPoint <= clip.outPoint + kClipCoverSlackMs) {
                event.clip = clip.clip;
                event.clipStart = clip.clipStart;
                event.speed = clip.speed;
            }
    replay.events.push_back(event);
    // The stable sort puts a new event behind older ones with the same in point. Its position may
    // change here, so callers get the id, not an index.
    if (replay.autoSort)
        std::stable_sort(replay.events.begin(), replay.events.end(),
                         [](const ReplayEvent& a, const ReplayEvent& b) { return a.inPoint < b.inPoint; });
    return event.id;
}

void replayCopyEvents(ReplaySource& replay, const std::vector<int>& ids, int list)
{
    // Copies are gathered apart because inserting into the vector during the loop would invalidate
    // the iteration. They are appended in stored order, not in the order of `ids`, and are not
    // sorted.
    std::vector<ReplayEvent> copies;
    int next = replayNextEventId(replay);
    for (const ReplayEvent& event : replay.events)
        if (chosen(ids, event.id)) {
            ReplayEvent copy = event;
            copy.id = next++;
            copy.list = list;
            copies.push_back(copy);
        }
    replay.events.insert(replay.events.end(), copies.begin(), copies.end());
}

// The events keep their ids and their places in the vector, so in the new list they may land
// between existing events and not at its end.
void replayMoveEvents(ReplaySource& replay, const std::vector<int>& ids, int list)
{
    for (ReplayEvent& event : replay.events)
        if (chosen(ids, event.id))
            event.list = list;
}

// Each duplicate follows its original: events 1, 2, 3 with ids {1, 3} become 1, 4, 2, 3, 5.
void replayDuplicateEvents(ReplaySource& replay, const std::vector<int>& ids)
{
    std::vector<ReplayEvent> rebuilt;
    int next = replayNextEventId(replay);
    for (const ReplayEvent& event : replay.events) {
        rebuilt.push_back(event);
        if (chosen(ids, event.id)) {
            rebuilt.push_back(event);
            rebuilt.back().id = next++;
        }
    }
    replay.events = std::move(rebuilt);
}

void replayDeleteEvents(ReplaySource& replay, const std::vector<int>& ids)
{
    std::erase_if(replay.events, [&ids](const ReplayEvent& event) { return chosen(ids, event.id); });
}

void replayMoveEvent(ReplaySource& replay, int id, int direction)
{
    // Otherwise the next replayAppendEvent would sort the manual order away. It is switched off
    // even when the event cannot move.
    replay.autoSort = false;
    std::vector<std::size_t> inList;
    // Neighbours are sought within the selected list only. If the stored events belong to lists 0,
    // 1, 0 and list 0 is selected, moving the last one up swaps positions 2 and 0 and leaves the
    // middle one in place.
    for (std::size_t i = 0; i < replay.events.size(); ++i)
        if (replay.events[i].list == replay.selectedList)
            inList.push_back(i);
    for (std::size_t j = 0; j < inList.size(); ++j) {
        if (replay.events[inList[j]].id != id)
            continue;
        // Signed arithmetic makes a step up from the first place -1, which the range test rejects;
        // an unsigned index would wrap round.
        const std::ptrdiff_t other = std::ptrdiff_t(j) + direction;
        if (other >= 0 && other < std::ptrdiff_t(inList.size()))
            std::swap(replay.events[inList[j]], replay.events[inList[std::size_t(other)]]);
        return;
    }
}

// Keeps the angles sorted and adds no duplicate: switching on 3 in {1, 4} gives {1, 3, 4}. Off and
// Toggle may empty the list, and replayEventAngles then uses the event's own camera.
void replayEditAngle(ReplayEvent& event, int n, AngleEdit edit)
{
    auto& cameras = event.cameras;
    const bool present = std::find(cameras.begin(), cameras.end(), n) != cameras.end();
    switch (edit) {
    case AngleEdit::On:
        if (!present)
            cameras.push_back(n);
        std::sort(cameras.begin(), cameras.end());
        break;
    case AngleEdit::Off:
        std::erase(cameras, n);
        break;
    case AngleEdit::Toggle:
        if (present) {
            std::erase(cameras, n);
        } else {
            cameras.push_back(n);
            std::sort(cameras.begin(), cameras.end());
        }
        break;
    case AngleEdit::Single:
        cameras = {n};
        // Single also changes the event's main camera, so the two agree.
        event.camera = n;
        break;
    }
}

// Returns the point as stored, which may have moved by less than `deltaMs` because replaySetPoint
// limits it.
double replayMovePoint(ReplayEvent& event, EventPoint point, double deltaMs)
{
    return replaySetPoint(event, point, (point == EventPoint::In ? event.inPoint : event.outPoint) + deltaMs);
}

// Only the chosen point gives way; the other stays put. With an out point of 8000, asking for an
// in point of 9000 stores 8000 - kReplayShortestEventMs.
double replaySetPoint(ReplayEvent& event, EventPoint point, double timeMs)
{
    if (point == EventPoint::In)
        return event.inPoint = std::min(event.outPoint - kReplayShortestEventMs, timeMs);
    return event.outPoint = std::max(event.inPoint + kReplayShortestEventMs, timeMs);
}

void replayEventsToList(Store& store, const AddListInput& addList, const std::vector<std::string>& files,
                        const std::vector<std::string>& errors)
{
    // Held as a key, not a pointer, since addList may add an input and move the others. If several
    // lists carry the mark, the last one is used.
    std::string target;
    for (const InputState& input : store.state.inputs)
        if (inputKind(input.type).role == InputRole::PlayList && input.source.params &&
            input.source.params->object().value("replayEvents", false))
            target = input.key;
    // A list is created only when there are files for it, so a run that produced nothing but
    // errors adds no input.
    if (target.empty() && !files.empty() && addList)
        target = addList();
    if (!target.empty() && !files.empty())
        store.patch(
            [&](ProductionState& state) {
                for (InputState& input : state.inputs)
                    if (input.key == target) {
                        // A List input may not have its list state yet; it is created before the
                        // files are appended behind any existing items.
                        if (!input.list)
                            input.list = ListState{};
                        for (const std::string& file : files)
                            input.list->items.push_back(ListItem{.path = file, .enabled = true, .title = {}});
                    }
            },
            true);
    // Failures are logged whether or not files were added, joined into one warning such as "first;
    // second".
    if (!errors.empty()) {
        std::string joined;
        for (const std::string& error : errors)
            joined += (joined.empty() ? "" : "; ") + error;
        logWarning(QStringLiteral("Replay events to List: %1").arg(QString::fromStdString(joined)));
    }
}

}  // namespace kvn
