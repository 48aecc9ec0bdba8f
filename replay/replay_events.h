#pragma once
// The replay's events and playback channels: the records the engine keeps
// for channels A and B, and the event list's edits as functions over the
// Replay input's configuration (the engine runs each inside one store
// patch). GUI thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class Store;
struct InputState;
struct ReplayEvent;
struct ReplaySource;

// One segment of a play sequence.
struct ReplayPlayItem {
    int eventId = 0;
    int camera = 0;  // index 0..16
    double in = 0;   // ms since the epoch
    double out = 0;
    double speed = 1;
    bool seamless = false;  // continues the previous item: no event transition before it
};

// Channel A (0) or B (1): which camera a Replay input shows, when, how.
struct ReplayChannel {
    int camera = 0;       // index 0..16
    double position = 0;  // ms since the epoch
    int direction = 1;    // +1 forwards, -1 backwards
    bool playing = false;
    std::deque<ReplayPlayItem> queue;
    std::optional<ReplayPlayItem> current;
    bool sequenceActive = false;
    std::int64_t sequenceTotal = 0;
    int itemsStarted = 0;  // never reset: a Replay input notices a new item by it
};

constexpr int kReplayLists = 20;
constexpr int kClipsCamera = 16;  // the index of the clip camera ("Clips", number 17)
constexpr double kReplayShortestEventMs = 500;  // marking and point moves keep events this long

// The secondary Replay input: among the Replay inputs with a configuration
// other than the primary, the first whose title ends with " - B", else the
// first; null when there is none.
const InputState* replayInputB(const Store& store);
const ReplayEvent* replayEventById(const ReplaySource& replay, int id);
// The camera indexes an event plays: [16] for a clip event, else its
// angles 1..16 less one in stored order, else its camera (clamped).
std::vector<int> replayEventAngles(const ReplayEvent& event);
// "Clips" for 16; "<number> <input title>" for a slot holding an input; the number otherwise.
std::string replayCameraName(const Store& store, int index);
// The current list, selectedList clamped to 0..19.
int replayCurrentList(const ReplaySource& replay);

// Edits of the event list (each a structural change of the configuration).
int replayNextEventId(const ReplaySource& replay);
// Appends `event` with the next id (events sorted by in point when
// autoSort is set); a new event on the clip camera takes over the clip of
// a clip event whose span covers its in point. Returns the id.
int replayAppendEvent(ReplaySource& replay, ReplayEvent event);
void replayCopyEvents(ReplaySource& replay, const std::vector<int>& ids, int list);
void replayMoveEvents(ReplaySource& replay, const std::vector<int>& ids, int list);
void replayDuplicateEvents(ReplaySource& replay, const std::vector<int>& ids);
void replayDeleteEvents(ReplaySource& replay, const std::vector<int>& ids);
// Swaps the event with its neighbour in the selected list (-1 up, +1 down); autoSort goes off.
void replayMoveEvent(ReplaySource& replay, int id, int direction);

enum class AngleEdit { On, Off, Toggle, Single };
void replayEditAngle(ReplayEvent& event, int cameraNumber, AngleEdit edit);
enum class EventPoint { In, Out };
// Moves a point by `deltaMs` or to `timeMs`, never closer than 500 ms to
// the other; returns the new point.
double replayMovePoint(ReplayEvent& event, EventPoint point, double deltaMs);
double replaySetPoint(ReplayEvent& event, EventPoint point, double timeMs);

// Appends exported files to the List input marked {"replayEvents": true}
// (the last one), making one titled "Replay Events" when there is none;
// logs the errors. `addList` adds a List input with those params and that
// title and gives its key.
using AddListInput = std::function<std::string()>;
void replayEventsToList(Store& store, const AddListInput& addList, const std::vector<std::string>& files,
                        const std::vector<std::string>& errors);

}  // namespace kvn
