// The replay channels at play: camera, live mode, speed, position, event
// sequences with the cuts to and from the Replay input, and the per-frame
// advance. GUI thread.
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine_impl.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Upper bound that setSpeed puts on every speed.
constexpr double kMaxSpeed = 4;
constexpr double kLiveBehindMs = 40;   // live shows the newest picture a frame behind the edge
constexpr double kLongestStepMs = 250;  // a stalled frame clock does not jump the position
// A recorded piece before or after a fly-through is queued only when it lasts longer than this.
// With an in point of 1000 and the fly-through at 1030 there is no lead-in; at 1041 there is one.
constexpr double kFlyJoinMs = 40;
constexpr double kFlyPollMs = 200;  // queued fly-through renders look at their cameras this often
constexpr const char* kCompletedTrigger = "OnReplayEventsCompleted";

// Leaves camera and position alone. setLive and stopEvents call restoreCamera right after it,
// which takes the channel off the clips camera.
void endSequence(ReplayChannel& channel)
{
    channel.queue.clear();
    channel.current.reset();
    channel.sequenceActive = false;
    channel.playing = false;
}

// Strict, so an event whose two points are equal is not queued either.
bool complete(const ReplayEvent& event) { return event.inPoint < event.outPoint; }

// The chain needs two entries because its front and back name the cameras shown before and after
// the fly-through. An event that fails this test plays as plain recorded angles.
bool flyReady(const ReplayEvent& event)
{
    return !event.fly.empty() && event.flyState == "ready" && event.flyOut > event.flyIn && event.flyChain.size() >= 2;
}

}  // namespace

void ReplayEngine::setMode(const std::string& m)
{
    if (m == "AB") {
        // Channel B takes over A's transport at the switch but keeps its own camera and queue.
        ReplayChannel& a = d->channels[0];
        ReplayChannel& b = d->channels[1];
        b.position = a.position;
        b.playing = a.playing;
        b.direction = a.direction;
    }
    editCfg([&m](ReplaySource& r) { r.channel = m; }, false);
}

// Cameras are 0-based here, and kClipsCamera is the highest accepted; anything outside is ignored.
// savedCamera remembers the recorded camera to return to, -1 meaning none.
void ReplayEngine::setCamera(int c, int camera)
{
    if (camera < 0 || camera > kClipsCamera)
        return;
    c = std::clamp(c, 0, 1);
    ReplayChannel& channel = d->channels[c];
    if (camera == kClipsCamera) {
        // Choosing the clips camera twice must not save the clips camera itself, or restoreCamera
        // would have no recorded camera to go back to.
        if (channel.camera != kClipsCamera)
            d->savedCamera[c] = channel.camera;
    } else {
        // An explicit choice of a recorded camera cancels the pending return.
        d->savedCamera[c] = -1;
    }
    channel.camera = camera;
    // The show counts cameras from 1, so camera 0 is stored as 1.
    editCfg([c, camera](ReplaySource& r) { (c == 0 ? r.cameraA : r.cameraB) = camera + 1; }, false);
}

// Takes a channel off the clips camera and back to the saved one. On any other camera it only
// forgets the saved one, so camera and position stay as they are.
void ReplayEngine::restoreCamera(int c)
{
    c = std::clamp(c, 0, 1);
    ReplayChannel& channel = d->channels[c];
    if (channel.camera != kClipsCamera) {
        d->savedCamera[c] = -1;
        return;
    }
    // With nothing saved (-1) this falls back to camera 0.
    channel.camera = std::max(d->savedCamera[c], 0);
    d->savedCamera[c] = -1;
    const double edge = liveEdge(channel.camera);
    // The position on a clip is not carried over: the channel goes to the recorded camera's live
    // edge, or to the current time when there is no edge.
    channel.position = edge > 0 ? edge : d->now();
}

void ReplayEngine::setLive(bool on)
{
    if (on)
        for (int c = 0; c < 2; ++c) {
            // Sequences must end first, because tick does not make a channel with an active
            // sequence follow the live edge.
            endSequence(d->channels[c]);
            restoreCamera(c);
        }
    editCfg([on](ReplaySource& r) { r.live = on; }, false);
}

// Puts each listed channel on the exact edge of its own camera before live goes off; tick keeps
// live channels kLiveBehindMs behind that edge.
void ReplayEngine::leaveLive(const std::vector<int>& channels)
{
    for (int c : channels) {
        ReplayChannel& channel = d->channels[std::clamp(c, 0, 1)];
        channel.position = liveEdge(channel.camera);
    }
    setLive(false);
}

void ReplayEngine::setSpeed(double v)
{
    // 7 becomes 4, and -1 or a value that is not finite becomes 0.
    const double s = std::isfinite(v) ? std::clamp(v, 0.0, kMaxSpeed) : 0.0;
    for (ReplayChannel& channel : d->channels) {
        // tick takes the speed from the running item where there is one, so the running and queued
        // items must change along with the show's setting.
        if (channel.current)
            channel.current->speed = s;
        for (ReplayPlayItem& item : channel.queue)
            item.speed = s;
    }
    editCfg([s](ReplaySource& r) { r.speed = s; }, false);
}

void ReplayEngine::seek(double t)
{
    const double edge = liveEdge(-1);
    // With a buffer from 1000 to 5000, a seek to 7000 lands on 5000 and one to 200 on 1000.
    // Without an edge the time is taken as given.
    if (edge > 0) {
        const double start = bufferStart(-1);
        t = std::min(t, edge);
        if (t < start)
            t = start;
    }
    for (int c : channelsFor(""))
        d->channels[c].position = t;
    // Live has to go off as well, or the next tick would move channels without a sequence back to
    // the live edge.
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (replay && replay->live)
        setLive(false);
    Q_EMIT positionChanged();
}

// The acted channels switch together: if one of them plays, all pause. With A playing and B paused
// the first call pauses both and the next starts both.
void ReplayEngine::playPause()
{
    const std::vector<int> acted = channelsFor("");
    bool any = false;
    for (int c : acted)
        any = any || d->channels[c].playing;
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (replay && replay->live) {
        // Leaving live freezes each channel on its own camera's edge; setting any below makes this
        // call a pause, whatever the playing flags say.
        for (int c : acted)
            d->channels[c].position = liveEdge(d->channels[c].camera);
        editCfg([](ReplaySource& r) { r.live = false; }, false);
        any = true;
    }
    for (int c : acted)
        d->channels[c].playing = !any;
    Q_EMIT changed();
}

// Shows a clip event paused at its in point. Events are 1-based, hence the + 1; events on recorded
// cameras are ignored, and a channel in the middle of a sequence is not disturbed.
void ReplayEngine::cueClip(const ReplayEvent& event)
{
    if (event.camera != kClipsCamera + 1)
        return;
    for (int c : channelsFor("")) {
        ReplayChannel& channel = d->channels[c];
        if (channel.sequenceActive)
            continue;
        if (channel.camera != kClipsCamera)
            d->savedCamera[c] = channel.camera;
        channel.camera = kClipsCamera;
        channel.playing = false;
        channel.position = event.inPoint;
    }
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (replay && replay->live)
        editCfg([](ReplaySource& r) { r.live = false; }, false);
    Q_EMIT positionChanged();
}

void ReplayEngine::swapChannels()
{
    std::swap(d->channels[0], d->channels[1]);
    editCfg([](ReplaySource& r) { std::swap(r.cameraA, r.cameraB); }, false);
}

// Moves by recorded pictures, not by time, clamped to the ends of the index. Without a recorder or
// records the position stays.
void ReplayEngine::stepFrames(int c, int n)
{
    ReplayChannel& channel = d->channels[std::clamp(c, 0, 1)];
    const std::shared_ptr<CameraRecorder> camera = recorder(channel.camera);
    double stepped = 0;
    if (camera && camera->step(channel.position, n, stepped))
        channel.position = stepped;
    Q_EMIT positionChanged();
}

// Builds one queue of items for the first acted channel, starts its first item and, if asked, cuts
// to the channel's input. Unknown ids and incomplete events are skipped.
void ReplayEngine::playEvents(const std::vector<int>& ids, bool toOutput, bool allAngles)
{
    Store* store = d->services.store;
    const ReplaySource* replay = store ? replayConfig(*store) : nullptr;
    if (!replay || ids.empty())
        return;
    const int c = channelsFor("").front();
    ReplayChannel& channel = d->channels[c];
    channel.queue.clear();
    channel.current.reset();
    // The event's own speed wins, then the show's, then 1.0. A speed of 0 must not get through,
    // since such an item would never reach its out point.
    const double standard = replay->speed > 0 ? replay->speed : 1.0;
    for (int id : ids) {
        const ReplayEvent* event = replayEventById(*replay, id);
        if (!event || !complete(*event))
            continue;
        const double s = event->speed > 0 ? event->speed : standard;
        if (flyReady(*event)) {
            // The chain counts cameras from 1 and the channels from 0: entry 3 becomes camera 2.
            const int first = std::clamp(event->flyChain.front() - 1, 0, 15);
            const int last = std::clamp(event->flyChain.back() - 1, 0, 15);
            // With in 1000, fly-through at 3000 and out 5000, the first camera plays 1000 to 3000,
            // the clip plays flyIn to flyOut at normal speed, and the last camera plays 3000 to
            // 5000. The final field is true on pieces that carry on from the piece before.
            const bool before = event->flyAt > event->inPoint + kFlyJoinMs;
            if (before)
                channel.queue.push_back({event->id, first, event->inPoint, event->flyAt, s, false});
            channel.queue.push_back({event->id, kClipsCamera, event->flyIn, event->flyOut, 1.0, before});
            if (event->outPoint > event->flyAt + kFlyJoinMs)
                channel.queue.push_back({event->id, last, event->flyAt, event->outPoint, s, true});
            continue;
        }
        const std::vector<int> angles =
            allAngles ? replayEventAngles(*event)
                      : std::vector<int>{event->camera == kClipsCamera + 1 ? kClipsCamera
                                                                          : std::clamp(event->camera - 1, 0, 15)};
        // With several angles the same stretch plays once per angle, one after the other.
        for (int angle : angles)
            channel.queue.push_back({event->id, angle, event->inPoint, event->outPoint, s, false});
    }
    if (channel.queue.empty())
        return;
    // Counts items, not events: a fly-through with both its sides counts as three.
    channel.sequenceTotal = std::int64_t(channel.queue.size());
    if (replay->live)
        editCfg([](ReplaySource& r) { r.live = false; }, false);
    // Copied before the pop, which destroys the queue's element; playItem only takes a reference.
    const ReplayPlayItem front = channel.queue.front();
    channel.queue.pop_front();
    channel.sequenceActive = true;
    playItem(c, front);

    const InputState* secondary = replayInputB(*store);
    const InputState* target = c == 1 && secondary ? secondary : replayInput(*store);
    // Fetched again because editCfg and playItem came in between; the transition settings must
    // come from the current show.
    replay = replayConfig(*store);
    if (!toOutput || !replay || !replay->autoTransition || !target || !d->services.activeInput)
        return;
    const std::optional<std::string> active = d->services.activeInput();
    // The previous input is remembered only when a transition is really made, so the end of the
    // sequence returns only from a cut made here.
    if (active && *active != target->key && d->services.transition) {
        d->previousActiveKey = *active;
        d->services.transition(replay->inTransition.effect, replay->inTransition.duration, target->key);
    }
}

// Starts an item from its in point, always forwards, and drives channel B along when the channels
// are linked. The show's camera settings are not written, only the channel's state.
void ReplayEngine::playItem(int c, const ReplayPlayItem& item)
{
    c = std::clamp(c, 0, 1);
    ReplayChannel& channel = d->channels[c];
    channel.current = item;
    channel.playing = true;
    channel.direction = 1;
    ++channel.itemsStarted;
    channel.position = item.in;
    // Has to run before the camera is overwritten. Clip items in a row keep the camera saved by
    // the first.
    if (item.camera == kClipsCamera && channel.camera != kClipsCamera)
        d->savedCamera[c] = channel.camera;
    channel.camera = item.camera;
    if (mode() == "AB" && c == 0) {
        ReplayChannel& b = d->channels[1];
        b.position = item.in;
        b.playing = true;
        b.direction = 1;
        if (item.camera == kClipsCamera) {
            if (b.camera != kClipsCamera)
                d->savedCamera[1] = b.camera;
            b.camera = kClipsCamera;
        } else {
            // This may move B to the live edge; while B has no item of its own, the next tick sets
            // it to A's position again.
            restoreCamera(1);
        }
    }
    Q_EMIT changed();
}

void ReplayEngine::nextItem(int c)
{
    ReplayChannel& channel = d->channels[std::clamp(c, 0, 1)];
    if (channel.queue.empty())
        return;
    const ReplayPlayItem item = channel.queue.front();
    channel.queue.pop_front();
    playItem(c, item);
}

void ReplayEngine::replayItem(int c)
{
    // The reference is to the channel's own current item, which playItem assigns onto itself. The
    // queue behind it is untouched.
    const ReplayChannel& channel = d->channels[std::clamp(c, 0, 1)];
    if (channel.current)
        playItem(c, *channel.current);
}

void ReplayEngine::stopEvents(bool returnToPrevious)
{
    // Read before endSequence clears the flags: without a sequence that was running there is no
    // transition back.
    const bool was = d->channels[0].sequenceActive || d->channels[1].sequenceActive;
    for (int c = 0; c < 2; ++c) {
        endSequence(d->channels[c]);
        restoreCamera(c);
    }
    Store* store = d->services.store;
    const ReplaySource* replay = store ? replayConfig(*store) : nullptr;
    if (returnToPrevious && was && replay && replay->autoTransition && !d->previousActiveKey.empty() &&
        store->inputByKey(d->previousActiveKey) && d->services.transition)
        d->services.transition(replay->outTransition.effect, replay->outTransition.duration, d->previousActiveKey);
    // Cleared even when no transition was made, so a later sequence cannot return to an outdated
    // input.
    d->previousActiveKey.clear();
    Q_EMIT changed();
}

// Ends a sequence that ran to its end: channel state first, then the cameras, then the triggers,
// and the transition back last, judged by the show as the triggers left it.
void ReplayEngine::eventsCompleted(int c)
{
    c = std::clamp(c, 0, 1);
    ReplayChannel& channel = d->channels[c];
    Store* store = d->services.store;
    const ReplaySource* replay = store ? replayConfig(*store) : nullptr;
    const bool continuing = replay && replay->continuePlayback;
    channel.current.reset();
    channel.sequenceActive = false;
    if (channel.camera == kClipsCamera) {
        // Back on the recorded camera at its live edge, the channel plays on only if it was
        // playing and the show continues playback.
        const bool was = channel.playing;
        restoreCamera(c);
        channel.playing = was && continuing;
    }
    if (mode() == "AB" && c == 0)
        restoreCamera(1);
    if (store && d->services.fireTriggers) {
        const InputState* input = c == 0 ? replayInput(*store) : replayInputB(*store);
        if (input)
            d->services.fireTriggers(input->key, kCompletedTrigger);
    }
    replay = store ? replayConfig(*store) : nullptr;  // a trigger may have changed the show
    if (replay) {
        // When playback continues, playing stays set and tick moves the channel on at the show's
        // free speed.
        if (!replay->continuePlayback) {
            channel.playing = false;
            if (mode() == "AB")
                d->channels[1 - c].playing = false;
        }
        if (replay->autoTransition && !d->previousActiveKey.empty() && store->inputByKey(d->previousActiveKey) &&
            d->services.transition)
            d->services.transition(replay->outTransition.effect, replay->outTransition.duration,
                                   d->previousActiveKey);
    }
    d->previousActiveKey.clear();
    Q_EMIT changed();
}

void ReplayEngine::tick(double now)
{
    // The session key is built only after the show changed: the tick runs
    // every frame and allocates nothing on its own.
    if (d->services.store && d->services.store->serial() != d->tickSerial) {
        d->tickSerial = d->services.store->serial();
        syncSession();
    }
    // The first tick moves nothing, and a gap of 1000 ms counts as 250.
    const double dt = d->lastTickMs == 0 ? 0.0 : std::min(now - d->lastTickMs, kLongestStepMs);
    d->lastTickMs = now;
    if (!d->flyWaiting.empty() && now - d->lastFlyPoll > kFlyPollMs) {
        d->lastFlyPoll = now;
        pollFly(now);
    }
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (!replay)
        return;
    // Copied out of the show because a sequence completing inside the loop fires triggers that may
    // change it.
    const bool live = replay->live, reverse = replay->reverse;
    const double freeSpeed = replay->speed;
    const bool linked = mode() == "AB";
    bool moved = false;
    for (int c = 0; c < 2; ++c) {
        ReplayChannel& channel = d->channels[c];
        const double before = channel.position;
        // A linked channel B without its own item copies A, which has already moved in this tick.
        // In live it follows its own camera's edge instead. B is the last channel, so the break
        // skips nothing.
        if (linked && c == 1 && !channel.current) {
            const ReplayChannel& a = d->channels[0];
            channel.playing = a.playing;
            channel.direction = a.direction;
            channel.position = live ? liveEdge(channel.camera) - kLiveBehindMs : a.position;
            moved = moved || channel.position != before;
            break;
        }
        if (live && !channel.sequenceActive) {
            const double edge = liveEdge(channel.camera);
            if (edge > 0)
                channel.position = edge - kLiveBehindMs;
        } else if (channel.playing) {
            const double speed = channel.current ? channel.current->speed : freeSpeed;
            // The show's reverse applies to free playback only; items follow the channel's
            // direction. At speed 0.5 and a 40 ms step, reverse moves a forward channel by -20 ms.
            const double sign = reverse && !channel.current ? -1.0 : 1.0;
            channel.position += speed * dt * channel.direction * sign;
            if (channel.current && channel.direction > 0) {
                if (channel.position >= channel.current->out) {
                    if (!channel.queue.empty()) {
                        // The next item starts exactly at its in point; what this step overshot is
                        // not carried over.
                        nextItem(c);
                    } else {
                        // Set before completing, so that the sequence rests on the out point and
                        // not past it, unless the camera is restored.
                        channel.position = channel.current->out;
                        eventsCompleted(c);
                    }
                }
            } else if (channel.current) {
                if (channel.position <= channel.current->in) {
                    channel.position = channel.current->in;
                    eventsCompleted(c);
                }
            } else {
                const double edge = liveEdge(-1);
                const double start = bufferStart(-1);
                // At the edge the channel keeps playing, so it follows as the recording grows; at
                // the start of the buffer it stops.
                if (edge > 0 && channel.position >= edge)
                    channel.position = edge;
                if (start > 0 && channel.position <= start) {
                    channel.position = start;
                    channel.playing = false;
                    Q_EMIT changed();
                }
            }
        }
        moved = moved || channel.position != before;
    }
    // One signal covers both channels.
    if (moved)
        Q_EMIT positionChanged();
}

}  // namespace kvn
