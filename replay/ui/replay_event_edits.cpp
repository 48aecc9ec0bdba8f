/*
 * Changes events in the Replay input's configuration in place and keeps the clipboard of copied
 * events. Each edit of a single event looks it up by id on every call and leaves the configuration
 * as it was when none has it. Copying stores whole events by value, so a paste still works after
 * the originals were changed or removed. Pasting gives the copies fresh ids and the current list.
 */
#include "replay/ui/replay_event_edits.h"

#include "model/replay_source.h"
#include "replay/replay_events.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

ReplayEvent* eventOf(ReplaySource& replay, int id)
{
    // The result points into the vector, so it holds only until events are inserted or erased.
    // With a repeated id the first event is taken.
    auto found = std::find_if(replay.events.begin(), replay.events.end(), [id](const ReplayEvent& e) { return e.id == id; });
    return found == replay.events.end() ? nullptr : &*found;
}

void appendOnce(std::vector<std::string>& list, const std::string& text)
{
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

}  // namespace

void setEventCameraEdit(ReplaySource& replay, int id, int camera, bool on)
{
    ReplayEvent* event = eventOf(replay, id);
    if (!event)
        return;
    // Erasing first, for `on` as well, keeps an angle from appearing twice: {1,3} with camera 2 on
    // becomes {1,3,2}, then {1,2,3}.
    std::erase(event->cameras, camera);
    if (!on)
        return;
    event->cameras.push_back(camera);
    std::sort(event->cameras.begin(), event->cameras.end());
}

void setEventTagEdit(ReplaySource& replay, int id, const std::string& tag)
{
    if (ReplayEvent* event = eventOf(replay, id))
        event->tags = tag == "-" ? std::vector<std::string>{} : std::vector<std::string>{tag};
}

void addEventTagEdit(ReplaySource& replay, int id, const std::string& text)
{
    const std::string tag = QString::fromStdString(text).trimmed().toStdString();
    ReplayEvent* event = eventOf(replay, id);
    // Checked before either list is touched, so a tag for a missing event does not reach the
    // configured tags.
    if (tag.empty() || !event)
        return;
    appendOnce(replay.tags, tag);
    appendOnce(event->tags, tag);
}

void setEventTextEdit(ReplaySource& replay, int id, const std::string& text)
{
    if (ReplayEvent* event = eventOf(replay, id))
        event->text = text;
}

void setEventSpeedEdit(ReplaySource& replay, int id, double speed)
{
    if (ReplayEvent* event = eventOf(replay, id))
        event->speed = std::round(speed * 100) / 100;
}

double setEventPointEdit(ReplaySource& replay, int id, bool outPoint, double timeMs)
{
    ReplayEvent* event = eventOf(replay, id);
    if (!event)
        return timeMs;
    // An open event has no out point yet to keep the in point before.
    if (!outPoint && event->outPoint <= event->inPoint && event->outPoint <= 0)
        return event->inPoint = timeMs;
    return replaySetPoint(*event, outPoint ? EventPoint::Out : EventPoint::In, timeMs);
}

std::vector<ReplayEvent>& replayClipboard()
{
    static std::vector<ReplayEvent> clipboard;
    return clipboard;
}

void copyEventsToClipboard(const ReplaySource& replay, const std::vector<int>& ids)
{
    std::vector<ReplayEvent>& clipboard = replayClipboard();
    clipboard.clear();
    for (int id : ids)
        if (const ReplayEvent* event = replayEventById(replay, id))
            clipboard.push_back(*event);
}

void pasteEventsEdit(ReplaySource& replay, int targetId, bool before)
{
    const std::vector<ReplayEvent>& clipboard = replayClipboard();
    if (clipboard.empty())
        return;
    // New ids count up from the largest in use: with 7 the largest, two copies become 8 and 9.
    int largest = 0;
    for (const ReplayEvent& event : replay.events)
        largest = std::max(largest, event.id);
    // Works on a second copy, so the clipboard keeps its own ids and can be pasted again.
    std::vector<ReplayEvent> copies = clipboard;
    for (ReplayEvent& copy : copies) {
        copy.id = ++largest;
        copy.list = replayCurrentList(replay);
    }
    auto at = std::find_if(replay.events.begin(), replay.events.end(),
                           [targetId](const ReplayEvent& e) { return e.id == targetId; });
    // The end iterator must not be advanced; a target not found stays at the end, where the copies
    // are then appended.
    if (at != replay.events.end() && !before)
        ++at;
    replay.events.insert(at, copies.begin(), copies.end());
}

}  // namespace kvn
