// The engine's events and channels: configuration edits, the recorded
// span, lists and selection, and marking events.
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine_impl.h"
#include "replay/replay_files.h"

#include <algorithm>

namespace kvn {

namespace {

constexpr double kLiveLagMs = 100;     // the newest picture may still be on its way
constexpr double kClipEdgeMs = 40;     // a clip's last picture lasts a frame

const ReplaySource* configOf(const ReplayEngine::Services& services)
{
    return services.store ? replayConfig(*services.store) : nullptr;
}

}  // namespace

// Runs `edit` on the primary Replay input inside one store patch, then gives the second input the
// result, so that both hold the same settings. Without a primary input nothing happens and
// `changed` is not emitted. Adding, marking and editing events all pass through here, so do not
// use pointers into the settings across a call.
void ReplayEngine::editCfg(const std::function<void(ReplaySource&)>& edit, bool structural)
{
    Store* store = d->services.store;
    const InputState* primary = store ? replayInput(*store) : nullptr;
    if (!primary)
        return;
    // The keys are copied because the inputs are looked up again in the state being patched.
    const std::string key = primary->key;
    const InputState* secondary = replayInputB(*store);
    const std::string secondKey = secondary ? secondary->key : std::string();
    store->patch(
        [&](ProductionState& state) {
            InputState* main = nullptr;
            for (InputState& input : state.inputs)
                if (input.key == key && input.source.replay)
                    main = &input;
            if (!main)
                return;
            edit(*main->source.replay);
            for (InputState& input : state.inputs)
                if (!secondKey.empty() && input.key == secondKey)
                    input.source.replay = main->source.replay;
        },
        structural);
    Q_EMIT changed();
}

std::string ReplayEngine::mode() const
{
    const ReplaySource* replay = configOf(d->services);
    if (replay && (replay->channel == "A" || replay->channel == "B"))
        return replay->channel;
    return "AB";
}

// An explicit "A" or "B" wins over the mode; any other text follows the mode. The result is never
// empty, which lets callers take front(): channel 0 unless the mode is "B".
std::vector<int> ReplayEngine::channelsFor(const std::string& channel) const
{
    if (channel == "A")
        return {0};
    if (channel == "B")
        return {1};
    const std::string m = mode();
    if (m == "A")
        return {0};
    if (m == "B")
        return {1};
    return {0, 1};
}

ReplayChannel& ReplayEngine::channel(int index) { return d->channels[std::clamp(index, 0, 1)]; }

// A camera of 0 or more asks for that recorder alone. A negative one goes by the shown channel:
// the Clips when it shows them, otherwise the newest picture of the other cameras. Without a
// recorder the edge is 0.
double ReplayEngine::liveEdge(int camera) const
{
    const auto edgeOf = [this](int index) {
        const std::shared_ptr<CameraRecorder> r = recorder(index);
        const double last = r ? r->lastTime() : 0.0;
        // A last clip picture at 5000 ms puts the edge at 5040; a time of 0 stays 0, so that an
        // empty recorder does not seem to hold 40 ms.
        return index == kClipsCamera && last > 0 ? last + kClipEdgeMs : last;
    };
    if (camera >= 0)
        return edgeOf(camera);
    const int shown = mode() == "B" ? 1 : 0;
    if (d->channels[shown].camera == kClipsCamera)
        return edgeOf(kClipsCamera);
    double latest = 0;
    for (const auto& [key, r] : d->cameras)
        if (key != kClipsKey)
            latest = std::max(latest, r->lastTime());
    return latest;
}

double ReplayEngine::bufferStart(int camera) const
{
    const auto startOf = [this](int index) {
        const std::shared_ptr<CameraRecorder> r = recorder(index);
        return r ? r->firstTime() : 0.0;
    };
    if (camera >= 0)
        return startOf(camera);
    const int shown = mode() == "B" ? 1 : 0;
    if (d->channels[shown].camera == kClipsCamera)
        return startOf(kClipsCamera);
    double earliest = 0;
    for (const auto& [key, r] : d->cameras) {
        const double first = key != kClipsKey ? r->firstTime() : 0.0;
        // A first time of 0 is passed over, or one camera without pictures would pull the start to
        // 0: times of 0, 3000 and 2000 give 2000.
        if (first > 0 && (earliest <= 0 || first < earliest))
            earliest = first;
    }
    return earliest;
}

// The pointers lead into the store's settings, so use them before the next edit. A negative list
// means the current one.
std::vector<const ReplayEvent*> ReplayEngine::listEvents(int list) const
{
    std::vector<const ReplayEvent*> events;
    const ReplaySource* replay = configOf(d->services);
    if (!replay)
        return events;
    const int wanted = list < 0 ? replayCurrentList(*replay) : list;
    for (const ReplayEvent& event : replay->events)
        if (event.list == wanted)
            events.push_back(&event);
    return events;
}

// Ids come in list order, not by number. Selected events of other lists are left out here but stay
// in the selection.
std::vector<int> ReplayEngine::selectedIds() const
{
    std::vector<int> ids;
    for (const ReplayEvent* event : listEvents(-1))
        if (d->selection.count(event->id))
            ids.push_back(event->id);
    return ids;
}

const ReplayEvent* ReplayEngine::firstSelected() const
{
    const std::vector<int> ids = selectedIds();
    const ReplaySource* replay = configOf(d->services);
    return ids.empty() || !replay ? nullptr : replayEventById(*replay, ids.front());
}

// Takes the latest in point over all lists, open marks included; on a tie the earlier entry stays.
const ReplayEvent* ReplayEngine::lastEvent() const
{
    const ReplaySource* replay = configOf(d->services);
    const ReplayEvent* last = nullptr;
    if (replay)
        for (const ReplayEvent& event : replay->events)
            if (!last || event.inPoint > last->inPoint)
                last = &event;
    return last;
}

void ReplayEngine::select(const std::vector<int>& ids) { d->selection = std::set<int>(ids.begin(), ids.end()); }

int ReplayEngine::lastAddedId() const { return d->lastAddedId; }

// Channels count cameras from 0 and events count them from 1, hence the + 1. The new event becomes
// the whole selection; the result is its id, or 0 without settings.
int ReplayEngine::addEvent(double inMs, double outMs, int list)
{
    const ReplaySource* replay = configOf(d->services);
    if (!replay)
        return 0;
    const int camera = d->channels[channelsFor("").front()].camera;
    ReplayEvent event;
    event.camera = camera + 1;
    event.inPoint = inMs;
    event.outPoint = outMs;
    event.speed = -1;
    event.cameras = {camera + 1};
    event.list = list >= 0 ? list : replayCurrentList(*replay);
    int id = 0;
    editCfg([&](ReplaySource& r) { id = replayAppendEvent(r, event); }, true);
    d->lastAddedId = id;
    d->selection = {id};
    return id;
}

// An out point of 0 leaves the event open until markOut. With the live edge at 60000 ms and a
// pre-roll of 2 s, the in point is 58000.
void ReplayEngine::markIn()
{
    const ReplaySource* replay = configOf(d->services);
    if (!replay)
        return;
    const ReplayChannel& first = d->channels[channelsFor("").front()];
    double t = replay->live ? liveEdge(first.camera) : first.position;
    // With nothing recorded or played yet, the clock stands in for the position.
    if (t <= 0)
        t = d->now();
    const int id = addEvent(t - replay->preRoll * 1000.0, 0, -1);
    d->pendingId = id;
    d->pending = true;
}

// A live mark ends at the recorded edge, or at the clock less 100 ms when that is later, so a
// recorder lagging behind does not cut the event short. The out point stays at least
// kReplayShortestEventMs after the in point, even if the channel has moved back before it.
void ReplayEngine::markOut()
{
    const ReplaySource* replay = configOf(d->services);
    if (!replay || !d->pending)
        return;
    const ReplayChannel& first = d->channels[channelsFor("").front()];
    const double t = replay->live ? std::max(d->now() - kLiveLagMs, liveEdge(first.camera)) : first.position;
    const double postRoll = replay->postRoll * 1000.0;
    d->pending = false;
    editEvent(d->pendingId, [t, postRoll](ReplayEvent& event) {
        event.outPoint = std::max(t + postRoll, event.inPoint + kReplayShortestEventMs);
    });
}

// The id may stay in the selection: selectedIds walks the list's events, so a deleted one is no
// longer returned.
void ReplayEngine::cancelMark()
{
    if (!d->pending)
        return;
    d->pending = false;
    const int id = d->pendingId;
    editCfg([id](ReplaySource& r) { replayDeleteEvents(r, {id}); }, true);
}

void ReplayEngine::markInOut(double seconds, bool recorded)
{
    const ReplaySource* replay = configOf(d->services);
    if (!replay)
        return;
    const ReplayChannel& first = d->channels[channelsFor("").front()];
    double reference = 0, extra = 0;
    if (recorded && !replay->live) {
        reference = first.position;
    } else {
        reference = std::max(d->now() - kLiveLagMs, liveEdge(first.camera));
        extra = recorded ? 0.0 : replay->postRoll * 1000.0;
    }
    // Live, with the clock at 60000 ms and the edge at 59950, 10 s with a pre-roll of 1 s and a
    // post-roll of 2 s give 48950 to 61950; with `recorded` the event ends at 59950.
    addEvent(reference - seconds * 1000.0 - replay->preRoll * 1000.0, reference + extra, -1);
}

void ReplayEngine::editEvent(int id, const std::function<void(ReplayEvent&)>& edit)
{
    editCfg(
        [&](ReplaySource& r) {
            for (ReplayEvent& event : r.events)
                if (event.id == id)
                    edit(event);
        },
        true);
}

std::int64_t ReplayEngine::sessionBytes() const
{
    std::int64_t total = 0;
    const auto add = [&total](const HeldFolder& folder, const std::string& name) {
        // A negative size counts as 0, so it cannot lower the total.
        total += std::max<std::int64_t>(fileSize(folder, name), 0);
    };
    for (const auto& [key, r] : d->cameras) {
        add(r->folder(), r->dataName());
        add(r->folder(), r->indexName());
    }
    for (const auto& [key, r] : d->audio) {
        add(r->folder(), r->pcmName());
        add(r->folder(), r->indexName());
    }
    return total;
}

}  // namespace kvn
