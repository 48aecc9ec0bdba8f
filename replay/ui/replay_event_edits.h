#pragma once
// The event table's edits, each a function over the Replay input's
// configuration that the panel runs inside one structural
// ReplayEngine::editCfg, and the replay clipboard shared by every panel of
// the process. An id without an event changes nothing. GUI thread only.
#include <string>
#include <vector>

namespace kvn {

struct ReplayEvent;
struct ReplaySource;

// Removes every `camera` (1..16) from the event's angles; `on` appends it
// and sorts the angles ascending.
void setEventCameraEdit(ReplaySource& replay, int id, int camera, bool on);
// The event's tags become the one tag, or none for "-".
void setEventTagEdit(ReplaySource& replay, int id, const std::string& tag);
// Appends the trimmed text to the configured tags and to the event's tags,
// each unless already there; an empty trimmed text adds nothing.
void addEventTagEdit(ReplaySource& replay, int id, const std::string& text);
// The event's text as typed.
void setEventTextEdit(ReplaySource& replay, int id, const std::string& text);
// The event's speed, rounded to hundredths.
void setEventSpeedEdit(ReplaySource& replay, int id, double speed);
// Moves the in point (`outPoint` false) or the out point to `timeMs`, never
// closer than 500 ms to the other point (an in point of an event without an
// out point moves freely); returns the stored point, or `timeMs` when the
// event is gone.
double setEventPointEdit(ReplaySource& replay, int id, bool outPoint, double timeMs);

// The copied events, empty at start; Copy and Cut replace them.
std::vector<ReplayEvent>& replayClipboard();
// Replaces the clipboard with copies of the events found by id, in the ids' order.
void copyEventsToClipboard(const ReplaySource& replay, const std::vector<int>& ids);
// Inserts copies of the clipboard events with the ids after the largest one
// and the selected list: before (`before`) or after the first event of
// `targetId`, or at the end when no event has it.
void pasteEventsEdit(ReplaySource& replay, int targetId, bool before);

}  // namespace kvn
