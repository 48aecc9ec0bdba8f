// The Replay functions: the replay engine's named functions, dispatched as
// the controls expect (the fly-through, event-camera and text name families
// first, then the plain names), and their registrations in the catalogue.
// GUI thread.
#include "app/module_registry.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "engine/function_values.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/media_path.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/camera_recorder.h"
#include "replay/clip_import.h"
#include "replay/replay_engine_impl.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kvn {

namespace {

// Turns a function name with its Value and Channel into calls on the replay engine.
// ReplayEngine::handle packs the request into a ReplayCall and offers it to runFamilies, which
// parses the names with variable parts; what is left is looked up in kPlainFunctions, with a
// "ToOutput" ending stripped first. False means the name is not known here, while a refused value
// throws ApiError. functionRegistrations publishes the names and sends their runs back to handle:
// plain rows are picked up from the table, but a family name has to be added both to its parser
// and to the registrations.
constexpr std::string_view kToOutput = "ToOutput";

// One call as the replay functions read it.
struct ReplayCall {
    // The call lives on handle's stack, so work put off to a later turn must capture the engine
    // and not the ReplayCall.
    ReplayEngine& replay;
    Store& store;
    double now;        // ms since the epoch
    double frameRate;  // the production's
    std::string name;
    std::string value;
    // Several actions read channels.front(), so channelsFor has to give at least one channel.
    std::vector<int> channels;  // the call's channels
    bool toOutput = false;      // the name ended in "ToOutput"
};

// Value as a number: empty text or text without a number gives `fallback`;
// a number that is not finite or lies beyond 32 bits is refused, so no speed,
// position or list index is ever computed from NaN, infinity or a wrapped int.
double valueOr(const ReplayCall& c, double fallback)
{
    // With fallback 5, an empty Value gives 5 and "2.5" gives 2.5. "3e9" is finite but above
    // 2147483647, so it leaves the switch and reaches the throw.
    double number = 0;
    switch (readNumberText(c.value, number)) {
    case NumberText::None:
        return fallback;
    case NumberText::Finite:
        if (std::fabs(number) <= double(INT32_MAX))
            return number;
        break;
    case NumberText::NotFinite:
        break;
    }
    throw ApiError("Invalid value: " + c.value);
}
// Fractions are cut towards zero: "2.7" gives 2 and "-2.7" gives -2.
int wholeOr(const ReplayCall& c, int fallback) { return saturatingInt(std::trunc(valueOr(c, fallback))); }

// The pointer is not tested because handle throws before building a ReplayCall when there is no
// configuration. Actions call this again after an edit instead of holding on to the reference.
const ReplaySource& config(const ReplayCall& c) { return *replayConfig(c.store); }

// With no last event the list is empty, so the callers' loops over the ids do nothing.
std::vector<int> lastOrSelected(const ReplayCall& c, bool last)
{
    if (!last)
        return c.replay.selectedIds();
    const ReplayEvent* event = c.replay.lastEvent();
    return event ? std::vector<int>{event->id} : std::vector<int>{};
}

// Leaves live for the call's channels alone, and does nothing when the configuration is not live.
void leaveLiveIfLive(const ReplayCall& c)
{
    if (config(c).live)
        c.replay.leaveLive(c.channels);
}

// Direction 0 keeps the direction a channel already has, which is how plain Play resumes backwards
// after a backward pause. The channel fields are written directly, so changed() has to be emitted
// here.
void setPlaying(const ReplayCall& c, bool playing, int direction)
{
    leaveLiveIfLive(c);
    for (int ch : c.channels) {
        c.replay.channel(ch).playing = playing;
        if (direction != 0)
            c.replay.channel(ch).direction = direction;
    }
    Q_EMIT c.replay.changed();
}

// `which` is the index into `target` below, so the order of the two must stay the same.
void selectBy(const ReplayCall& c, int which)  // 0 first, 1 last, 2 next, 3 previous, 4 scroll
{
    const std::vector<const ReplayEvent*> list = c.replay.listEvents(-1);
    if (list.empty())
        return;
    const std::vector<int> selected = c.replay.selectedIds();
    // Stays -1 when nothing is selected or the first selected event is not in the current list.
    // Next then gives place 0, and previous gives -2, which is clamped to 0.
    int i = -1;
    for (std::size_t k = 0; k < list.size() && !selected.empty(); ++k)
        if (list[k]->id == selected.front())
            i = int(k);
    const int count = int(list.size());
    // Computed in long long so that a large Value added to the place cannot overflow. In a list of
    // 5 with place 3 selected, a scroll by 4 gives 7 and is clamped to 4, so the selection stops
    // at the ends and does not wrap.
    const long long target[] = {0, count - 1, i + 1LL, i - 1LL, i + (long long)wholeOr(c, 1)};
    const int k = int(std::clamp<long long>(target[which], 0, count - 1));
    const ReplayEvent* event = list[std::size_t(k)];
    // Copied before select, so that the pointer into the configuration is not needed once the
    // engine has been called.
    const double in = event->inPoint;
    c.replay.select({event->id});
    c.replay.seek(in);
    Q_EMIT c.replay.changed();
}

// The output is cut to the replay when the name ended in "ToOutput" or when the configuration asks
// for it with autoTransition.
void playIds(const ReplayCall& c, const std::vector<int>& ids)
{
    c.replay.playEvents(ids, c.toOutput || config(c).autoTransition, true);
}

// Looks through the events of every list, not just the current one, for the latest in point.
// Events whose out point does not lie after the in point are skipped, and on equal in points the
// one stored first wins. lastOrSelected asks the engine's lastEvent instead.
std::vector<int> completeLast(const ReplayCall& c)
{
    const ReplayEvent* last = nullptr;
    for (const ReplayEvent& event : config(c).events)
        if (event.inPoint < event.outPoint && (!last || event.inPoint > last->inPoint))
            last = &event;
    return last ? std::vector<int>{last->id} : std::vector<int>{};
}

// Whole decimal numbers separated by ","; fields without one are skipped, a
// field beyond 32 bits refuses the call rather than play a wrapped id.
std::vector<int> idList(const std::string& text)
{
    // "12, 7,x" gives 12 and 7. strtoll stops at the first character that is no digit, so "7abc"
    // counts as 7.
    std::vector<int> ids;
    for (const std::string& field : splitText(text, ',')) {
        const char* start = field.c_str();
        while (*start == ' ' || *start == '\t')
            ++start;
        char* end = nullptr;
        // strtoll sets errno on failure but does not clear it on success, so an older error would
        // otherwise refuse a good id.
        errno = 0;
        const long long n = std::strtoll(start, &end, 10);
        // Tested before errno, because a C library may also set errno when it finds no digits, and
        // such a field is to be skipped, not refused.
        if (end == start)
            continue;
        if (errno != 0 || n < INT32_MIN || n > INT32_MAX)
            throw ApiError("Invalid value: " + field);
        ids.push_back(int(n));
    }
    return ids;
}

void movePoints(const ReplayCall& c, EventPoint point)
{
    const int frames = wholeOr(c, 0);
    if (frames == 0)
        return;
    // The frame rate is 0 when the production gives none; the floor of 1 keeps the division below
    // finite.
    const double rate = std::max(c.frameRate, 1.0);
    // 10 frames at 50 frames per second are 200 ms; -25 frames at 25 are -1000 ms.
    const double delta = frames * 1000.0 / rate;
    // Holds the point replayMovePoint returned for the event edited last, which may differ from
    // the requested one because of the 500 ms limit. The replay jumps there to show the new point;
    // with nothing edited it stays 0 and there is no jump.
    double reported = 0;
    for (int id : c.replay.selectedIds())
        c.replay.editEvent(id, [&](ReplayEvent& e) { reported = replayMovePoint(e, point, delta); });
    if (reported > 0)
        c.replay.seek(reported);
}

void updatePoints(const ReplayCall& c, EventPoint point)
{
    // Read once before the edits, so all selected events get the same moment, taken from the first
    // of the call's channels.
    const double at = c.replay.channel(c.channels.front()).position;
    for (int id : c.replay.selectedIds())
        c.replay.editEvent(id, [&](ReplayEvent& e) { replaySetPoint(e, point, at); });
}

// A speed of -1 marks an event as having no speed of its own; ReplayUpdateSelectedSpeedDefault
// passes it.
void setSelectedSpeed(const ReplayCall& c, double speed)
{
    for (int id : c.replay.selectedIds())
        c.replay.editEvent(id, [speed](ReplayEvent& e) { e.speed = speed; });
}

// Channels are 0 for A and 1 for B. The position is written straight into the channel, so
// positionChanged() is emitted here, while the camera goes through setCamera.
void copyTimecode(const ReplayCall& c, int from, int to, bool camera)
{
    c.replay.channel(to).position = c.replay.channel(from).position;
    if (camera)
        c.replay.setCamera(to, c.replay.channel(from).camera);
    Q_EMIT c.replay.positionChanged();
}

void jumpToLive(const ReplayCall& c)
{
    // Live ends before the positions are written, so the values set below are the ones that
    // remain.
    c.replay.setLive(false);
    // The edge is asked per channel with that channel's camera, so two channels on different
    // cameras can land on different moments.
    for (int ch : c.channels)
        c.replay.channel(ch).position = c.replay.liveEdge(c.replay.channel(ch).camera);
    Q_EMIT c.replay.positionChanged();
}

using Action = void (*)(const ReplayCall&);

// A row is both the action and its catalogue entry. The name must be unique, as plainFunction
// returns the first match.
struct PlainFunction {
    const char* name;
    const char* help;
    // A plain function pointer, so the lambdas in the table cannot capture; what they need comes
    // in through the ReplayCall.
    Action act;
    // Tells the catalogue to offer the parameter and has no effect on the call: an action that
    // reads c.value must have this set by hand.
    bool value = false;    // reads Value
    bool playing = false;  // an event-play name: "ToOutput" may follow it
};

// The plain names, one row each.
const PlainFunction kPlainFunctions[] = {
    // Marking
    {"ReplayMarkIn", "Mark the in point of a new event.", [](const ReplayCall& c) { c.replay.markIn(); }},
    {"ReplayMarkInRecorded", "Mark the in point of a new event.", [](const ReplayCall& c) { c.replay.markIn(); }},
    {"ReplayMarkInLive", "Mark the in point of a new event.", [](const ReplayCall& c) { c.replay.markIn(); }},
    {"ReplayMarkInRecordedNow", "Leave live at the newest picture and mark an in point there.",
     [](const ReplayCall& c) {
         // The jump comes first, so that the channels already stand at the newest picture when the
         // mark is made.
         jumpToLive(c);
         c.replay.markIn();
     }},
    {"ReplayMarkOut", "Mark the out point of the event marked in.", [](const ReplayCall& c) { c.replay.markOut(); }},
    {"ReplayMarkCancel", "Cancel the event marked in.", [](const ReplayCall& c) { c.replay.cancelMark(); }},
    {"ReplayMarkFly",
     "Freeze the current moment and make an event round it that flies through it along the cameras of the "
     "fly-through preset named by Value.",
     [](const ReplayCall& c) { c.replay.markFly(c.value); }, true},
    {"ReplayMarkInOut", "Add an event of the last Value seconds (5).",
     [](const ReplayCall& c) { c.replay.markInOut(valueOr(c, 5), false); }, true},
    {"ReplayMarkInOutLive", "Add an event of the last Value seconds (5).",
     [](const ReplayCall& c) { c.replay.markInOut(valueOr(c, 5), false); }, true},
    {"ReplayMarkInOutRecorded", "Add an event of Value seconds (5) ending at the replay position.",
     [](const ReplayCall& c) { c.replay.markInOut(valueOr(c, 5), true); }, true},
    {"ReplayMarkInOutLiveFuture", "Add an event that starts now and lasts Value seconds (5).",
     [](const ReplayCall& c) {
         // The later of the clock and the newest picture, so the event does not begin among
         // pictures already recorded. A Value of 5 puts the out point 5000 ms after it, still in
         // the future when the event is added.
         const double s = std::max(c.now, c.replay.liveEdge(-1));
         c.replay.addEvent(s, s + valueOr(c, 5) * 1000.0, -1);
     },
     true},
    // Playing events
    {"ReplayPlayLastEvent", "Play the last event.", [](const ReplayCall& c) { playIds(c, completeLast(c)); }, false,
     true},
    {"ReplayPlaySelectedEvent", "Play the selected events.",
     [](const ReplayCall& c) { playIds(c, c.replay.selectedIds()); }, false, true},
    {"ReplayPlayAllEvents", "Play every event of the current list.",
     [](const ReplayCall& c) {
         // The ids are gathered first, so no pointer into the configuration is held while the
         // events are started.
         std::vector<int> ids;
         for (const ReplayEvent* e : c.replay.listEvents(-1))
             ids.push_back(e->id);
         playIds(c, ids);
     },
     false, true},
    {"ReplayPlayEvent", "Play the event Value places before the end of the current list (0: the last).",
     [](const ReplayCall& c) {
         const std::vector<const ReplayEvent*> list = c.replay.listEvents(-1);
         // Counts from the end: in a list of 6, Value 0 gives index 5 and Value 2 gives 3. Value 6
         // gives -1 and a negative Value lands past the end; both play nothing. long long keeps
         // the subtraction from overflowing.
         const long long index = (long long)list.size() - wholeOr(c, 0) - 1;
         if (index >= 0 && index < (long long)list.size())
             playIds(c, {list[std::size_t(index)]->id});
     },
     true, true},
    {"ReplayPlayEventsByID", "Play the events whose ids Value lists, separated by commas.",
     [](const ReplayCall& c) { playIds(c, idList(c.value)); }, true, true},
    {"ReplayStopEvents", "Stop playing events.", [](const ReplayCall& c) { c.replay.stopEvents(false); }},
    {"ReplayPlayNext", "Play the next item of the sequence, or the current one again.",
     [](const ReplayCall& c) {
         // Acts on the first of the call's channels alone, even when the call names both.
         const int ch = c.channels.front();
         if (!c.replay.channel(ch).queue.empty())
             c.replay.nextItem(ch);
         else
             c.replay.replayItem(ch);
     }},
    {"ReplayPlayPrevious", "Play the current item of the sequence again.",
     [](const ReplayCall& c) { c.replay.replayItem(c.channels.front()); }},
    // Transport
    {"ReplayPlay", "Play.", [](const ReplayCall& c) { setPlaying(c, true, 0); }},
    {"ReplayPlayForward", "Play forwards.", [](const ReplayCall& c) { setPlaying(c, true, 1); }},
    {"ReplayPlayBackward", "Play backwards.", [](const ReplayCall& c) { setPlaying(c, true, -1); }},
    {"ReplayPause", "Pause.", [](const ReplayCall& c) { setPlaying(c, false, 0); }},
    {"ReplayPlayPause", "Play or pause.", [](const ReplayCall& c) { c.replay.playPause(); }},
    {"ReplayChangeDirection", "Reverse the play direction.",
     [](const ReplayCall& c) {
         // Unlike setPlaying this leaves live and the playing flag alone, so a paused channel
         // stays paused and turns round when it next plays.
         for (int ch : c.channels)
             c.replay.channel(ch).direction = -c.replay.channel(ch).direction;
         Q_EMIT c.replay.changed();
     }},
    {"ReplaySetDirectionForward", "Play forwards from now on.",
     [](const ReplayCall& c) {
         for (int ch : c.channels)
             c.replay.channel(ch).direction = 1;
         Q_EMIT c.replay.changed();
     }},
    {"ReplaySetDirectionBackward", "Play backwards from now on.",
     [](const ReplayCall& c) {
         for (int ch : c.channels)
             c.replay.channel(ch).direction = -1;
         Q_EMIT c.replay.changed();
     }},
    {"ReplayLive", "Follow the newest recorded picture.", [](const ReplayCall& c) { c.replay.setLive(true); }},
    {"ReplayRecorded", "Leave live at the newest picture.",
     [](const ReplayCall& c) { c.replay.leaveLive(c.channels); }},
    {"ReplayLiveToggle", "Switch between live and recorded.",
     [](const ReplayCall& c) {
         // Leaving goes through leaveLive with the call's channels, the same way as
         // ReplayRecorded.
         if (config(c).live)
             c.replay.leaveLive(c.channels);
         else
             c.replay.setLive(true);
     }},
    {"ReplayJumpToNow", "Jump to the newest recorded picture.", [](const ReplayCall& c) { jumpToLive(c); }},
    {"ReplaySetSpeed", "Set the replay speed, 0 to 4 (1: normal).",
     [](const ReplayCall& c) { c.replay.setSpeed(valueOr(c, 1)); }, true},
    {"SetRateSlowMotion", "Set the replay speed, 0 to 4 (1: normal).",
     [](const ReplayCall& c) { c.replay.setSpeed(valueOr(c, 1)); }, true},
    {"ReplayChangeSpeed", "Change the replay speed by Value.",
     [](const ReplayCall& c) { c.replay.setSpeed(config(c).speed + valueOr(c, 0)); }, true},
    {"ReplayFastForward", "Play forwards fast at Value times (2).",
     [](const ReplayCall& c) {
         // Value is read before anything is changed, so a refused one leaves the channels as they
         // were. 0.5 becomes 1 and 50 becomes 30.
         const double speed = std::clamp(valueOr(c, 2), 1.0, 30.0);
         setPlaying(c, true, 1);
         c.replay.setSpeed(speed);
     },
     true},
    {"ReplayFastBackward", "Play backwards fast at Value times (2).",
     [](const ReplayCall& c) {
         // The speed stays positive and the direction carries the sign, so a Value of -3 becomes
         // 1, not 3 backwards.
         const double speed = std::clamp(valueOr(c, 2), 1.0, 30.0);
         setPlaying(c, true, -1);
         c.replay.setSpeed(speed);
     },
     true},
    {"ReplayJumpFrames", "Step Value recorded pictures (1; negative: back).",
     [](const ReplayCall& c) {
         // Read before live ends and the channels stop, so a refused Value has no effect.
         const int n = wholeOr(c, 1);
         if (config(c).live)
             c.replay.setLive(false);
         for (int ch : c.channels) {
             // Stopped before the step, so that playback does not carry the channel on from the
             // picture stepped to.
             c.replay.channel(ch).playing = false;
             c.replay.stepFrames(ch, n);
         }
     },
     true},
    {"ReplayJumpFramesFastOn", "Accepted for older controls.", [](const ReplayCall&) {}},
    {"ReplayJumpFramesFastOff", "Accepted for older controls.", [](const ReplayCall&) {}},
    {"ReplayJumpToSelectedInPoint", "Jump to the selected event's in point.",
     [](const ReplayCall& c) {
         // With nothing selected the pointer is null and the position stays where it is.
         if (const ReplayEvent* e = c.replay.firstSelected())
             c.replay.seek(e->inPoint);
     }},
    {"ReplayJumpToSelectedOutPoint", "Jump to the selected event's out point.",
     [](const ReplayCall& c) {
         if (const ReplayEvent* e = c.replay.firstSelected())
             c.replay.seek(e->outPoint);
     }},
    {"ReplaySetTimecode", "Jump to the date and time in Value (ISO 8601 with milliseconds).",
     [](const ReplayCall& c) {
         // Text without an offset is taken as local time. Text that does not parse is ignored
         // without an error, unlike the number values, which throw.
         const QDateTime at = QDateTime::fromString(QString::fromStdString(c.value), Qt::ISODateWithMs);
         if (at.isValid())
             c.replay.seek(double(at.toMSecsSinceEpoch()));
     },
     true},
    // Channels and cameras
    {"ReplaySelectChannelA", "Control channel A.", [](const ReplayCall& c) { c.replay.setMode("A"); }},
    {"ReplaySelectChannelB", "Control channel B.", [](const ReplayCall& c) { c.replay.setMode("B"); }},
    {"ReplaySelectChannelAB", "Control both channels together.", [](const ReplayCall& c) { c.replay.setMode("AB"); }},
    {"ReplaySwapChannels", "Swap channels A and B.", [](const ReplayCall& c) { c.replay.swapChannels(); }},
    {"ReplaySetChannelAToBTimecode", "Move channel B to channel A's moment.",
     [](const ReplayCall& c) { copyTimecode(c, 0, 1, false); }},
    {"ReplaySetChannelAToBTimecodeAndCamera", "Move channel B to channel A's moment and camera.",
     [](const ReplayCall& c) { copyTimecode(c, 0, 1, true); }},
    {"ReplaySetChannelBToATimecode", "Move channel A to channel B's moment.",
     [](const ReplayCall& c) { copyTimecode(c, 1, 0, false); }},
    {"ReplaySetChannelBToATimecodeAndCamera", "Move channel A to channel B's moment and camera.",
     [](const ReplayCall& c) { copyTimecode(c, 1, 0, true); }},
    {"ReplayQuadModeOn", "Show four cameras.",
     [](const ReplayCall& c) { c.replay.editCfg([](ReplaySource& r) { r.quad = true; }, false); }},
    {"ReplayQuadModeOff", "Show one camera.",
     [](const ReplayCall& c) { c.replay.editCfg([](ReplaySource& r) { r.quad = false; }, false); }},
    {"ReplayToggleQuadMode", "Switch between one and four cameras.",
     [](const ReplayCall& c) { c.replay.editCfg([](ReplaySource& r) { r.quad = !r.quad; }, false); }},
    {"ReplaySetAudioSource", "The sound replays play: Master, Follow or CameraN.",
     [](const ReplayCall& c) {
         // The text is stored as given; a wrong name is not refused at this point.
         const std::string source = c.value;
         c.replay.editCfg([&source](ReplaySource& r) { r.audioSource = source; }, true);
     },
     true},
    // Lists and selection
    {"ReplaySelectFirstEvent", "Select the first event of the list.", [](const ReplayCall& c) { selectBy(c, 0); }},
    {"ReplaySelectLastEvent", "Select the last event of the list.", [](const ReplayCall& c) { selectBy(c, 1); }},
    {"ReplaySelectNextEvent", "Select the next event.", [](const ReplayCall& c) { selectBy(c, 2); }},
    {"ReplaySelectPreviousEvent", "Select the previous event.", [](const ReplayCall& c) { selectBy(c, 3); }},
    {"ReplayScrollSelectedEvent", "Move the selection by Value events (1).",
     [](const ReplayCall& c) { selectBy(c, 4); }, true},
    {"ReplaySelectAllEvents", "Select every event of the list.",
     [](const ReplayCall& c) {
         // Covers the events of the current list, so a selection made here replaces the earlier
         // one and does not add to it.
         std::vector<int> ids;
         for (const ReplayEvent* e : c.replay.listEvents(-1))
             ids.push_back(e->id);
         c.replay.select(ids);
         Q_EMIT c.replay.changed();
     }},
    {"ReplayMoveSelectedEventUp", "Move the selected event up the list.",
     [](const ReplayCall& c) {
         // With several events selected, just the first id is moved, by one place. With none
         // selected the configuration is not touched.
         const std::vector<int> ids = c.replay.selectedIds();
         if (!ids.empty())
             c.replay.editCfg([id = ids.front()](ReplaySource& r) { replayMoveEvent(r, id, -1); }, true);
     }},
    {"ReplayMoveSelectedEventDown", "Move the selected event down the list.",
     [](const ReplayCall& c) {
         const std::vector<int> ids = c.replay.selectedIds();
         if (!ids.empty())
             c.replay.editCfg([id = ids.front()](ReplaySource& r) { replayMoveEvent(r, id, 1); }, true);
     }},
    {"ReplayDeleteLastEvent", "Delete the last event.",
     [](const ReplayCall& c) { c.replay.deleteEvents(lastOrSelected(c, true)); }},
    {"ReplayDeleteSelectedEvent", "Delete the selected events.",
     [](const ReplayCall& c) { c.replay.deleteEvents(lastOrSelected(c, false)); }},
    {"ReplayDuplicateLastEvent", "Duplicate the last event.",
     [](const ReplayCall& c) {
         // Worked out before the edit starts, so the patch changes the list with ids taken from
         // the state before it. The lambda may hold them by reference because the edit runs within
         // this call.
         const std::vector<int> ids = lastOrSelected(c, true);
         c.replay.editCfg([&ids](ReplaySource& r) { replayDuplicateEvents(r, ids); }, true);
     }},
    {"ReplayDuplicateSelectedEvent", "Duplicate the selected events.",
     [](const ReplayCall& c) {
         const std::vector<int> ids = lastOrSelected(c, false);
         c.replay.editCfg([&ids](ReplaySource& r) { replayDuplicateEvents(r, ids); }, true);
     }},
    {"ReplayMoveSelectedInPoint", "Move the selected events' in points by Value frames.",
     [](const ReplayCall& c) { movePoints(c, EventPoint::In); }, true},
    {"ReplayMoveSelectedOutPoint", "Move the selected events' out points by Value frames.",
     [](const ReplayCall& c) { movePoints(c, EventPoint::Out); }, true},
    {"ReplayUpdateSelectedInPoint", "Set the selected events' in points to the replay position.",
     [](const ReplayCall& c) { updatePoints(c, EventPoint::In); }},
    {"ReplayUpdateSelectedOutPoint", "Set the selected events' out points to the replay position.",
     [](const ReplayCall& c) { updatePoints(c, EventPoint::Out); }},
    {"ReplayUpdateSelectedSpeed", "Give the selected events the current speed.",
     [](const ReplayCall& c) { setSelectedSpeed(c, config(c).speed); }},
    {"ReplayUpdateSelectedSpeedDefault", "Let the selected events play at the current speed.",
     [](const ReplayCall& c) { setSelectedSpeed(c, -1); }},
    {"ReplayUpdateSelectedSpeedFromValue", "Give the selected events the speed Value (1).",
     [](const ReplayCall& c) { setSelectedSpeed(c, valueOr(c, 1)); }, true},
    // Recording and panel
    {"ReplayStartRecording", "Start recording.", [](const ReplayCall& c) { c.replay.setRecording(true); }},
    {"ReplayStopRecording", "Stop recording.", [](const ReplayCall& c) { c.replay.setRecording(false); }},
    {"ReplayStartStopRecording", "Start or stop recording.",
     [](const ReplayCall& c) { c.replay.setRecording(!c.replay.isRecording()); }},
    {"ReplayImportClip", "Import the video files in Value (paths separated by |) as clip events.",
     [](const ReplayCall& c) { c.replay.importFiles(replayImportPaths(c.value)); }, true},
    {"ReplayExportLastEvent", "Export the last event.",
     [](const ReplayCall& c) {
         // The export dialog when there is one; without it the file is written at once.
         QTimer::singleShot(0, &c.replay, [&replay = c.replay] {
             // Runs on a later turn of the event loop, when the ReplayCall is gone, hence the
             // captured engine reference. The engine is also the timer's context object, so the
             // turn is dropped if the engine is destroyed first.
             if (!openDialog("replayExportLast"))
                 replay.exportLastEvent();
         });
     }},
    {"ReplayMoveSelectedEventsToList", "Export the selected events as files and add them to the Replay Events List.",
     [](const ReplayCall& c) { c.replay.moveSelectedEventsToList(); }},
    {"ReplayShowHide", "Show or hide the Instant Replay panel.",
     [](const ReplayCall& c) {
         // On a later turn: the call may come from inside a window's own event.
         QTimer::singleShot(0, &c.replay, [] { openDialog("replayShowHide"); });
     }},
};

// "Last" or "Selected" after `prefix`, then `rest`: which one, or none.
std::optional<bool> lastOrSelectedName(std::string_view name, std::string_view prefix, std::string_view& rest)
{
    // "ReplayCopyLastEvent" with the prefix "ReplayCopy" gives true and the rest "Event". `rest`
    // is written on a match and left alone otherwise, and it points into the caller's name, which
    // must outlive it.
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    for (const auto& [word, last] : {std::pair{std::string_view("Last"), true}, {"Selected", false}})
        if (name.starts_with(word)) {
            rest = name.substr(word.size());
            return last;
        }
    // Reached when neither word follows the prefix. This is why an optional is returned: false
    // already means Selected.
    return std::nullopt;
}

// A camera number 1..16 that is the whole of `text`; 0 otherwise.
int cameraNumber(std::string_view text)
{
    // A leading zero is refused, so "0" and "05" are no camera numbers. The limit of two
    // characters keeps the sum below at 99 or less.
    if (text.empty() || text.size() > 2 || text.front() == '0')
        return 0;
    int n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return 0;
        n = n * 10 + (ch - '0');
    }
    // "16" gives 16 and "17" gives 0, which the callers take as a name that does not match.
    return n >= 1 && n <= 16 ? n : 0;
}

// The events are edited one at a time, and `n` is the camera number from 1, not the index from 0.
void editAngles(const ReplayCall& c, bool last, int n, AngleEdit edit)
{
    for (int id : lastOrSelected(c, last))
        c.replay.editEvent(id, [n, edit](ReplayEvent& e) { replayEditAngle(e, n, edit); });
}

// "Replay(Set|Render)(Last|Selected)EventFly(Point|Seconds)?"; true when it was one.
bool runFlyFamily(const ReplayCall& c)
{
    std::string_view rest;
    bool render = false;
    // Set is tried before Render; `rest` is filled by whichever of the two matches.
    std::optional<bool> last = lastOrSelectedName(c.name, "ReplaySet", rest);
    if (!last) {
        last = lastOrSelectedName(c.name, "ReplayRender", rest);
        render = true;
    }
    // A name such as "ReplaySetLastEventText" fails here and goes on to the text family in
    // runFamilies.
    if (!last || !rest.starts_with("EventFly"))
        return false;
    // 8 is the length of "EventFly"; what remains is empty, "Point" or "Seconds" for a name of
    // this family.
    rest.remove_prefix(8);
    if (!rest.empty() && rest != "Point" && rest != "Seconds")
        return false;
    // The name is accepted from here on, so the function returns true even when there is no event
    // to work on.
    const std::vector<int> ids = lastOrSelected(c, *last);
    // Rendering reads neither Value nor the position, so it is done before either is looked at.
    if (render) {
        for (int id : ids)
            c.replay.renderFly(id);
        return true;
    }
    // The bare name takes the preset from Value; the other two keep the event's preset and change
    // one detail of the flight.
    if (rest.empty()) {
        for (int id : ids)
            c.replay.setEventFly(id, c.value, std::nullopt, std::nullopt);
        return true;
    }
    const bool point = rest == "Point";
    const double at = c.replay.channel(c.channels.front()).position;
    // Worked out before the loop, so a refused Value throws before an event has been changed.
    const std::optional<double> seconds = point ? std::nullopt : std::optional(valueOr(c, 0));
    for (int id : ids) {
        // Looked up anew for each id because setEventFly in the previous round may have edited the
        // configuration. Events without a fly-through have nothing to adjust and are skipped.
        const ReplayEvent* event = replayEventById(config(c), id);
        if (!event || event->fly.empty())
            continue;
        // A copy, because the event lies in the configuration that setEventFly is about to work
        // on.
        const std::string preset = event->fly;
        c.replay.setEventFly(id, preset, point ? std::optional(at) : std::nullopt, seconds);
    }
    return true;
}

// The name families, in the order the controls rely on; true when one took the name.
bool runFamilies(const ReplayCall& c)
{
    // A view into the call's name, as `rest` is after a match; both are valid as long as the
    // ReplayCall is.
    const std::string_view name = c.name;
    std::string_view rest;
    if (runFlyFamily(c))
        return true;
    // Cameras: "Replay[A-D]?Camera<1..16>".
    for (const std::string_view letter : {"", "A", "B", "C", "D"}) {
        // The empty letter gives "ReplayCamera" and "A" gives "ReplayACamera", so a name can match
        // one prefix at most.
        const std::string prefix = "Replay" + std::string(letter) + "Camera";
        if (!name.starts_with(prefix))
            continue;
        // The number has to be the whole remainder: "ReplayCamera17" gives 0, matches nothing
        // further and ends up as an unknown name.
        const int n = cameraNumber(name.substr(prefix.size()));
        if (n == 0)
            continue;
        // Names count cameras from 1 and channels store indexes from 0, so "ReplayBCamera5" puts
        // index 4 on channel 1. Without a letter, the call's channels all get the camera.
        if (letter.empty())
            for (int ch : c.channels)
                c.replay.setCamera(ch, n - 1);
        else if (letter == "A" || letter == "B")
            c.replay.setCamera(letter == "A" ? 0 : 1, n - 1);
        return true;  // C and D: accepted, there are two channels
    }
    // Lists: "ReplaySelectEvents<digits>".
    if (name.starts_with("ReplaySelectEvents") && name.size() > 18 &&
        std::all_of(name.begin() + 18, name.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        // 18 is the length of "ReplaySelectEvents". The size test above is needed because all_of
        // is true for an empty remainder.
        const std::string digits(name.substr(18));
        // Cleared so that the test below sees an overflow from this conversion and not an older
        // error.
        errno = 0;
        const long long n = std::strtoll(digits.c_str(), nullptr, 10);
        if (errno != 0 || n > INT32_MAX)
            throw ApiError("List number out of range: " + digits);
        // Names count lists from 1: "ReplaySelectEvents1" is list 0. 0 is clamped to list 0 and 25
        // to list 19.
        const int list = std::clamp(int(n) - 1, 0, kReplayLists - 1);
        c.replay.editCfg([list](ReplaySource& r) { r.selectedList = list; }, false);
        // The selected ids were chosen in the list shown before, so the selection is emptied with
        // the change of list.
        c.replay.select({});
        return true;
    }
    if (const auto last = lastOrSelectedName(name, "ReplayToggle", rest); last && rest.starts_with("EventCamera")) {
        // 11 is the length of "EventCamera", so "ReplayToggleLastEventCamera5" leaves "5". Without
        // a valid number the name goes on to the families below.
        if (const int n = cameraNumber(rest.substr(11))) {
            editAngles(c, *last, n, AngleEdit::Toggle);
            return true;
        }
    }
    // Last or Selected has to follow "Replay" directly. "ReplaySelectLastEvent" does not match, as
    // "Select" is not "Selected", and stays a plain name.
    if (const auto last = lastOrSelectedName(name, "Replay", rest)) {
        const struct {
            std::string_view suffix;
            AngleEdit edit;
        } angles[] = {{"EventCameraOn", AngleEdit::On},
                      {"EventCameraOff", AngleEdit::Off},
                      {"EventSingleCameraOn", AngleEdit::Single}};
        for (const auto& a : angles)
            if (rest == a.suffix) {
                // Here the camera number comes from Value and not from the name: missing gives 1,
                // 0 becomes 1 and 20 becomes 16.
                editAngles(c, *last, std::clamp(wholeOr(c, 1), 1, 16), a.edit);
                return true;
            }
    }
    for (const bool append : {false, true}) {
        // The first round looks for "ReplaySet" and the second for "ReplayAppend"; the fly names
        // that also begin with "ReplaySet" were taken earlier.
        const auto last = lastOrSelectedName(name, append ? "ReplayAppend" : "ReplaySet", rest);
        if (!last || (rest != "EventText" && rest != "EventTextCamera"))
            continue;
        // For EventTextCamera the text up to the first comma is dropped and later commas stay:
        // "2,Goal, 1-0" gives "Goal, 1-0". Text without a comma is used whole.
        std::string text = c.value;
        if (rest == "EventTextCamera")
            if (const auto comma = text.find(','); comma != std::string::npos)
                text = text.substr(comma + 1);
        // When appending, the old text is read inside the edit, so several selected events each
        // keep their own text in front of the addition.
        for (int id : lastOrSelected(c, *last))
            c.replay.editEvent(id, [&](ReplayEvent& e) { e.text = append ? e.text + text : text; });
        return true;
    }
    for (const bool move : {false, true}) {
        const auto last = lastOrSelectedName(name, move ? "ReplayMove" : "ReplayCopy", rest);
        // The rest must be exactly "Event", so longer names that share the prefix are not taken as
        // a copy or a move.
        if (!last || rest != "Event")
            continue;
        const std::vector<int> ids = lastOrSelected(c, *last);
        // Value counts lists from 0, unlike the ReplaySelectEvents names: Value 3 is the list that
        // "ReplaySelectEvents4" shows. Missing gives list 0 and 30 is clamped to 19.
        const int list = std::clamp(wholeOr(c, 0), 0, kReplayLists - 1);
        c.replay.editCfg(
            [&](ReplaySource& r) { move ? replayMoveEvents(r, ids, list) : replayCopyEvents(r, ids, list); }, true);
        return true;
    }
    return false;
}

// The whole name has to match, upper and lower case included; null tells handle that the name is
// unknown.
const PlainFunction* plainFunction(std::string_view name)
{
    for (const PlainFunction& f : kPlainFunctions)
        if (name == f.name)
            return &f;
    return nullptr;
}

}  // namespace

void ReplayEngine::deleteEvents(const std::vector<int>& ids)
{
    // The events leave the configuration first; the engine's own records of the same ids are then
    // cleared, so neither the selection nor the fly-through state refers to a deleted event.
    editCfg([&ids](ReplaySource& r) { replayDeleteEvents(r, ids); }, true);
    for (int id : ids)
        d->selection.erase(id);
    d->forgetFly(ids);
}

bool ReplayEngine::handle(const std::string& name, const FunctionCall& call)
{
    // Names of other modules get false before the input is looked for, so they do not fail with
    // the error below when the production has no Replay input.
    if (!name.starts_with("Replay") && name != "SetRateSlowMotion")
        return false;
    if (!d->services.store || !replayConfig(*d->services.store))
        throw ApiError("No Instant Replay input");
    // "Current" and a missing parameter are treated alike: channelsFor gets an empty text and
    // makes the choice.
    std::string channel = call.param("Channel");
    if (channel == "Current")
        channel.clear();
    // 0 stands for an unknown rate; movePoints raises it to 1 before dividing.
    const double rate = d->services.frameRate ? d->services.frameRate() : 0.0;
    // Clock, rate and channels are read once, so every step of the action works with the same
    // values.
    ReplayCall c{*this, *d->services.store, d->now(), rate, name, call.param("Value"), channelsFor(channel)};
    if (runFamilies(c))
        return true;
    std::string_view base = name;
    // "ReplayPlayAllEventsToOutput" becomes "ReplayPlayAllEvents". The ending is accepted on the
    // event-play rows alone: "ReplayPauseToOutput" returns false.
    if (base.size() > kToOutput.size() && base.ends_with(kToOutput)) {
        base.remove_suffix(kToOutput.size());
        const PlainFunction* f = plainFunction(base);
        if (!f || !f->playing)
            return false;
        // Set before the action runs, because playIds reads it from the call.
        c.toOutput = true;
        f->act(c);
        return true;
    }
    const PlainFunction* f = plainFunction(name);
    if (!f)
        return false;
    f->act(c);
    return true;
}

std::vector<FunctionRegistration> ReplayEngine::functionRegistrations()
{
    std::vector<FunctionRegistration> rows;
    // The run function keeps `this`, so the rows must not be called after the engine is destroyed.
    // It looks the name up again through handle, and a name that is listed but not handled there
    // ends in the ApiError.
    const auto add = [this, &rows](const std::string& name, const std::string& help, bool value) {
        FunctionParams params{FunctionParam::Channel};
        if (value)
            params = params + FunctionParams{FunctionParam::Value};
        rows.push_back({.name = name, .category = "Replay", .help = help, .params = params,
                        .run = [this](FunctionContext& context) {
                            if (!handle(context.name, context.call))
                                throw ApiError("Function not found: " + context.name);
                        }});
    };
    for (const PlainFunction& f : kPlainFunctions) {
        if (!std::string_view(f.name).starts_with("Replay"))
            continue;  // SetRateSlowMotion is the engine's, which hands it on only when it has no rate to set
        // An event-play row yields two entries, the second with "ToOutput" and the same
        // parameters, matching what handle strips.
        add(f.name, f.help, f.value);
        if (f.playing)
            add(std::string(f.name) + std::string(kToOutput), std::string(f.help) + " Cut the output to the replay.",
                f.value);
    }
    // C and D are listed as well because runFamilies accepts them, though they change no channel.
    for (const char* letter : {"", "A", "B", "C", "D"})
        for (const std::string& name : familyNames(std::string("Replay") + letter + "Camera", numbers(1, 16)))
            add(name, *letter ? std::string("Show this camera on channel ") + letter + "."
                              : std::string("Show this camera on the channel."),
                false);
    // The upper end equals kReplayLists and has to follow it. runFamilies also takes numbers
    // beyond it and clamps them.
    for (const std::string& name : familyNames("ReplaySelectEvents", numbers(1, 20)))
        add(name, "Show this event list.", false);
    // The endings spelt out below must agree letter for letter with those that runFamilies and
    // runFlyFamily compare against.
    for (const char* which : {"Last", "Selected"}) {
        for (const std::string& name : familyNames(std::string("ReplayToggle") + which + "EventCamera", numbers(1, 16)))
            add(name, std::string("Toggle this camera angle of the ") + (which[0] == 'L' ? "last" : "selected") +
                          " event.",
                false);
        // `of` starts with a space, so the help texts join it without one.
        const std::string w = which, of = w == "Last" ? " the last event" : " the selected events";
        add("Replay" + w + "EventCameraOn", "Add the camera angle Value to" + of + ".", true);
        add("Replay" + w + "EventCameraOff", "Remove the camera angle Value from" + of + ".", true);
        add("Replay" + w + "EventSingleCameraOn", "Play only camera Value in" + of + ".", true);
        add("ReplaySet" + w + "EventText", "Set the text of" + of + ".", true);
        add("ReplaySet" + w + "EventTextCamera", "Set the text of" + of + " (the part after the first comma).", true);
        add("ReplayAppend" + w + "EventText", "Add Value to the text of" + of + ".", true);
        add("ReplayAppend" + w + "EventTextCamera", "Add the part after the first comma to the text of" + of + ".",
            true);
        add("ReplayCopy" + w + "Event", "Copy" + of + " to the list Value (0-19).", true);
        add("ReplaySet" + w + "EventFly",
            "Give" + of + " the fly-through preset Value; None (or nothing) takes the fly-through away.", true);
        add("ReplaySet" + w + "EventFlyPoint",
            "Freeze the fly-through of" + of + " at the replay position and render it again.", false);
        add("ReplaySet" + w + "EventFlySeconds",
            "Make the flight of" + of + " Value seconds long (0: the preset's) and render it again.", true);
        add("ReplayRender" + w + "EventFly", "Render the fly-through of" + of + " again.", false);
        add("ReplayMove" + w + "Event", "Move" + of + " to the list Value (0-19).", true);
    }
    // Done after the rows are complete, since `add` has no argument for the files a function
    // reads.
    for (FunctionRegistration& row : rows)
        if (row.name == "ReplayImportClip")
            row.files = [](const FunctionCall& call) {
                // Splits Value with the same replayImportPaths as the action, so the files
                // reported are those the import is given, here with the current directory as the
                // anchor.
                std::vector<std::string> files;
                for (const std::string& path : replayImportPaths(call.value()))
                    files.push_back(anchoredMediaPath(path, QDir::currentPath()));
                return filesRead(std::move(files));
            };
    return rows;
}

}  // namespace kvn
