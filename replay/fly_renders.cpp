// Fly-through renders: marking and setting an event's fly-through, the
// checks before a render, the wait for the cameras to record past the
// freeze point, the camera clips exported on an export thread, the
// worker's request and what its answers do to the event.
//
// Every render, clear and delete raises the event's generation; a result
// (export, progress, reply, import) carries the generation it was started
// with and is dropped unless that is still the event's, so a re-render, a
// preset change or a deleted event never sees an older render land.
#include "replay/fly_renders.h"

#include "model/api_error.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "model/text.h"
#include "platform/thread_qos.h"
#include "replay/camera_recorder.h"
#include "replay/clip_export.h"
#include "replay/fly_worker.h"
#include "replay/replay_engine_impl.h"

#include <QJsonArray>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr double kReadyPastFreezeMs = 1150;  // recorded past the freeze point before the export
constexpr double kLongestWaitMs = 8000;      // after the freeze point the export starts anyway
constexpr double kClipHalfMs = 1300;         // each camera clip spans the freeze point by this much
constexpr double kShortestFlight = 0.5, kLongestFlight = 20;  // seconds
constexpr double kLowestFps = 10, kHighestFps = 120;
// Camera numbers count from 1; recorder() and liveEdge() take the number less one.
constexpr int kFirstCamera = 1, kLastCamera = 16;
// Clears an event's fly-through just as an empty name does; setEventFly compares it exactly,
// capitals included.
constexpr char kNoneName[] = "None";
// The one engine renderFly lets through without calibrated cameras.
constexpr char kAiEngine[] = "AI";

std::string unknownPreset(const std::string& name)
{
    return "No fly-through '" + name + "' (Configure Instant Replay \u25b8 Fly-throughs)";
}

QJsonArray jsonNumbers(const std::vector<double>& values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

QJsonObject calibrationObject(const FlyCalibration& c)
{
    return QJsonObject{{"K", jsonNumbers(c.K)},
                       {"R", jsonNumbers(c.R)},
                       {"t", jsonNumbers(c.t)},
                       {"width", c.width},
                       {"height", c.height},
                       {"mode", QString::fromStdString(c.mode)},
                       {"reference", QString::fromStdString(c.reference)}};
}

// A render's work folder and its result, by name in the fly folder.
QString workNameOf(int id, int generation) { return QStringLiteral("event%1_%2").arg(id).arg(generation); }
// With the generation in the name, event5_3.avi and event5_4.avi are two renders of one event and
// neither overwrites the other.
QString resultNameOf(int id, int generation) { return workNameOf(id, generation) + QStringLiteral(".avi"); }

// One camera of a render's chain, as the export thread takes it.
struct FlyEntry {
    int number = 0;
    // Null when the camera has no recorder by the time of the export; the thread then reports an
    // error.
    std::shared_ptr<CameraRecorder> recorder;
    // A copy, because the settings may change while the thread runs.
    std::optional<FlyCalibration> calibration;
};

}  // namespace

// Looks for the exact name first and only then ignores case and outer spaces, so "wide" finds its
// own preset even when " Wide" stands earlier in the list. The pointer leads into `fly` and is
// good only while its presets are unchanged.
const FlyPreset* findFlyPreset(const ReplayFly& fly, std::string_view name)
{
    for (const FlyPreset& preset : fly.presets)
        if (preset.name == name)
            return &preset;
    const std::string_view wanted = trimmed(name);
    for (const FlyPreset& preset : fly.presets)
        if (equalsIgnoreCase(trimmed(preset.name), wanted))
            return &preset;
    return nullptr;
}

// An entry with the wrong count of numbers is passed over, so a later complete one for the same
// camera is still found; null means not calibrated.
const FlyCalibration* flyCalibration(const ReplayFly& fly, int camera)
{
    for (const FlyCalibration& c : fly.cameras)
        if (c.camera == camera && c.K.size() == 9 && c.R.size() == 9 && c.t.size() == 3)
            return &c;
    return nullptr;
}

// The event's own length wins when it is positive, else the preset's: 0 with a preset of 4 gives
// 4, and 30 is cut to 20.
double flyRequestSeconds(double eventSeconds, double presetSeconds)
{
    const double seconds = eventSeconds > 0 ? eventSeconds : presetSeconds;
    // std::clamp hands a NaN back unchanged, hence the separate test.
    return std::isnan(seconds) ? kShortestFlight : std::clamp(seconds, kShortestFlight, kLongestFlight);
}

// flyExport passes 0 when nothing supplies a frame rate, which becomes 10 here.
double flyRequestFps(double frameRate)
{
    return std::isnan(frameRate) ? kLowestFps : std::clamp(frameRate, kLowestFps, kHighestFps);
}

QString flyStatusText(const ReplayEvent& event, std::optional<double> progress)
{
    if (event.fly.empty())
        return {};
    const QString plane = QStringLiteral("\u2708 ") + QString::fromStdString(event.fly);
    if (event.flyState == kFlyWaiting)
        return plane + QStringLiteral(" \u00b7 waiting");
    // Cut, not rounded: 0.996 shows as 99 %, and 100 % appears only once the progress is full.
    if (event.flyState == kFlyRendering)
        return plane + QStringLiteral(" \u00b7 %1 %").arg(int(std::trunc(progress.value_or(0) * 100)));
    if (event.flyState.starts_with("error"))
        return plane + QStringLiteral(" \u00b7 \u2717");
    return plane;
}

// --- The engine's bookkeeping ---

FlyWorker& ReplayEngine::Impl::flyWorker() const
{
    return services.flyWorker ? *services.flyWorker : FlyWorker::instance();
}

// 0 stands for an event that was never rendered, so its first render is generation 1.
int ReplayEngine::Impl::flyGeneration(int id) const
{
    const auto it = flyGenerations.find(id);
    return it == flyGenerations.end() ? 0 : it->second;
}

// The test a late result has to pass before it may touch the event: the engine not closed, the
// event still there with a fly-through, and no newer generation.
bool ReplayEngine::Impl::flyCurrent(int id, int generation) const
{
    const ReplaySource* replay = services.store ? replayConfig(*services.store) : nullptr;
    const ReplayEvent* event = replay ? replayEventById(*replay, id) : nullptr;
    return !flyClosed && event && !event->fly.empty() && flyGeneration(id) == generation;
}

void ReplayEngine::Impl::dropFlyResult(int id, int generation, const HeldFolderPtr& fly)
{
    if (flyClosed)
        return;
    const ReplaySource* replay = services.store ? replayConfig(*services.store) : nullptr;
    const bool gone = !replay || !replayEventById(*replay, id);
    // The erase comes first in the condition so that the note made by forgetFly is used up even
    // when the event is gone. Files are removed if either holds: the render was noted as
    // discarded, or its event no longer exists.
    if (!flyDiscarded.erase({id, generation}) && !gone)
        return;  // superseded by a newer render of the event: its files stay
    if (!fly)
        return;
    fly->removeFolder(workNameOf(id, generation));
    fly->remove(resultNameOf(id, generation));
}

// Makes any render of these events stale. A waiting one has written nothing and is just forgotten;
// a later one is noted so that dropFlyResult removes its files when its answer comes. At
// generation 3, for instance, {id, 3} is noted and the event moves on to 4.
void ReplayEngine::Impl::forgetFly(const std::vector<int>& ids)
{
    for (int id : ids) {
        const int generation = flyGeneration(id);
        if (flyWaiting.erase(id) == 0 && generation > 0)
            flyDiscarded.insert({id, generation});
        flyGenerations[id] = generation + 1;
        flyProgress.erase(id);
    }
}

// --- Operations ---

std::shared_ptr<const HeldFolder> ReplayEngine::heldFlyFolder() const
{
    return d->session ? d->session->folder(QStringLiteral("fly"), true) : nullptr;
}

QString ReplayEngine::flyStatusText(const ReplayEvent& event) const
{
    const auto it = d->flyProgress.find(event.id);
    // The namespace is needed: the member of the same name hides the free function here.
    return kvn::flyStatusText(event, it == d->flyProgress.end() ? std::nullopt : std::optional(it->second));
}

void ReplayEngine::stopFly()
{
    // Set before the worker is abandoned, so an answer that still arrives fails flyCurrent and
    // dropFlyResult leaves the files alone. The flag also stops renderFly from starting anything
    // more.
    d->flyClosed = true;
    d->flyWaiting.clear();
    d->flyWorker().abandon();
}

// Makes an event around the present moment and starts its render. Returns the event's id, or 0
// without a replay input; an unknown preset or one with fewer than two cameras throws before any
// event is added.
int ReplayEngine::markFly(const std::string& name)
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    if (!replay)
        return 0;
    const FlyPreset* preset = findFlyPreset(replay->fly, name);
    if (!preset)
        throw ApiError(unknownPreset(name));
    if (preset->cameras.size() < 2)
        throw ApiError("Fly-through '" + name + "' needs at least two cameras");
    const int camera = std::clamp(preset->cameras.front(), kFirstCamera, kLastCamera);
    // The preset holds seconds, events hold milliseconds: 2 before and 3 after a moment of 100000
    // give 98000 to 103000.
    const double before = preset->before * 1000.0, after = preset->after * 1000.0;
    // The freeze point is the live edge of the preset's first camera, or the playback position
    // when not live. The two fallbacks below take over while the value is not positive, the clock
    // being the last.
    double t = replay->live ? liveEdge(camera - 1) : d->channels[channelsFor("").front()].position;
    if (t <= 0)
        t = liveEdge(-1);
    if (t <= 0)
        t = d->now();
    const int id = addEvent(t - before, t + after, -1);
    editEvent(id, [&](ReplayEvent& e) {
        e.camera = camera;
        e.cameras = {camera};
        e.fly = name;
        e.flyAt = t;
        // 0 leaves the length to the preset, see flyRequestSeconds.
        e.flySeconds = 0;
    });
    // Comes after the edit, because renderFly reads the event back from the store by its id.
    renderFly(id);
    return id;
}

void ReplayEngine::setEventFly(int id, const std::string& name, std::optional<double> freezeMs,
                               std::optional<double> seconds)
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    const ReplayEvent* event = replay ? replayEventById(*replay, id) : nullptr;
    if (!event)
        return;
    if (name.empty() || name == kNoneName) {
        // Makes a render still under way stale. The event still exists and nothing is noted as
        // discarded, so that render's files are left in place.
        d->flyGenerations[id] = d->flyGeneration(id) + 1;
        d->flyWaiting.erase(id);
        d->flyProgress.erase(id);
        // flyAt is not cleared, so a fly-through chosen later without a freeze point uses the old
        // one again.
        editEvent(id, [](ReplayEvent& e) {
            e.fly.clear();
            e.flyState.clear();
            e.flyChain.clear();
            e.flyIn = e.flyOut = 0;
        });
        return;
    }
    const FlyPreset* preset = findFlyPreset(replay->fly, name);
    if (!preset)
        throw ApiError(unknownPreset(name));
    const int camera =
        preset->cameras.empty() ? event->camera : std::clamp(preset->cameras.front(), kFirstCamera, kLastCamera);
    // The freeze point given by the caller comes first, then the event's own. Without either, the
    // playback position is taken if the replay is not live and the position lies inside the event,
    // else the event's middle.
    double f = freezeMs.value_or(event->flyAt);
    if (!freezeMs && f <= 0) {
        f = d->channels[channelsFor("").front()].position;
        if (replay->live || !(f > event->inPoint && f < event->outPoint))
            f = (event->inPoint + event->outPoint) / 2;
    }
    // std::clamp is undefined when its upper bound is below the lower one. For an event from 5000
    // to 3000 `latest` is 5000, and the freeze point becomes 5000.
    const double latest = std::max(event->inPoint, event->outPoint);
    f = f < event->inPoint ? event->inPoint : std::min(f, latest);
    editEvent(id, [&](ReplayEvent& e) {
        e.fly = name;
        e.flyAt = f;
        // No value keeps the event's length; zero or less goes back to the preset's.
        if (seconds)
            e.flySeconds = *seconds > 0 ? *seconds : 0;
        // An event with a clip set keeps its own cameras.
        if (e.clip.empty()) {
            e.camera = camera;
            e.cameras = {camera};
        }
    });
    renderFly(id);
}

// Checks the event's fly-through, raises its generation and sets it waiting. A failed check does
// not throw: it becomes the event's error state.
void ReplayEngine::renderFly(int id)
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    const ReplayEvent* event = replay ? replayEventById(*replay, id) : nullptr;
    if (!event || event->fly.empty() || d->flyClosed)
        return;
    std::string reason;
    std::vector<int> chain;
    if (const FlyPreset* preset = findFlyPreset(replay->fly, event->fly)) {
        // Numbers outside 1 to 16 and cameras without a recorder drop out silently. The order is
        // kept, and a camera listed twice stays in twice.
        for (int number : preset->cameras)
            if (number >= kFirstCamera && number <= kLastCamera && recorder(number - 1))
                chain.push_back(number);
        if (chain.size() < 2) {
            reason = "it needs two cameras that Instant Replay records";
        } else if (preset->engine != kAiEngine) {
            for (int number : chain)
                if (!flyCalibration(replay->fly, number)) {
                    reason = "camera " + std::to_string(number) + " is not calibrated";
                    break;
                }
        }
    } else {
        reason = "the fly-through '" + event->fly + "' no longer exists";
    }
    // Raised even when a check failed, so that an older render still running cannot replace the
    // error with its result.
    d->flyGenerations[id] = d->flyGeneration(id) + 1;
    d->flyProgress.erase(id);
    editEvent(id, [&](ReplayEvent& e) {
        e.flyChain = chain;
        e.flyIn = e.flyOut = 0;
        e.flyState = reason.empty() ? std::string(kFlyWaiting) : std::string(kFlyError) + reason;
    });
    if (!reason.empty()) {
        // The event may still be waiting from an earlier call.
        d->flyWaiting.erase(id);
        return;
    }
    d->flyWaiting.insert(id);
    d->flyWorker().start();  // its models load while the cameras record past the freeze point
    // Polled at once: if the cameras are already far enough past the freeze point, the export
    // starts without waiting for the next poll.
    pollFly(d->now());
}

void ReplayEngine::pollFly(double nowMs)
{
    // A copy, since the loop removes ids from the set it would otherwise be walking.
    const std::set<int> waiting = d->flyWaiting;
    for (int id : waiting) {
        // Looked up again for each id, because flyExport edits the store and may leave earlier
        // pointers stale.
        const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
        const ReplayEvent* event = replay ? replayEventById(*replay, id) : nullptr;
        if (!event || event->fly.empty() || event->flyChain.size() < 2) {
            d->flyWaiting.erase(id);
            continue;
        }
        // Each camera of the chain has to reach this time: for a freeze point at 10000, that is
        // 11150.
        const double wanted = event->flyAt + kReadyPastFreezeMs;
        const bool ready = std::all_of(event->flyChain.begin(), event->flyChain.end(),
                                       [&](int number) { return liveEdge(number - 1) >= wanted; });
        // The wait ends early when recording has stopped, as no more pictures would come, and in
        // any case 8 s after the freeze point. The export then uses what there is.
        if (!ready && isRecording() && nowMs < event->flyAt + kLongestWaitMs)
            continue;
        // Removed before the export begins, or the next poll would start the same render again.
        d->flyWaiting.erase(id);
        flyExport(id, d->flyGeneration(id));
    }
}

// Collects what the render needs from the store on the calling thread, then copies the camera
// clips on an export thread, which touches neither the store nor the event. The finished request
// comes back to flyExported through the event queue.
void ReplayEngine::flyExport(int id, int generation)
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    const ReplayEvent* event = replay ? replayEventById(*replay, id) : nullptr;
    const FlyPreset* preset = event ? findFlyPreset(replay->fly, event->fly) : nullptr;
    if (!preset || !d->flyCurrent(id, generation))
        return;
    std::vector<FlyEntry> entries;
    for (int number : event->flyChain) {
        const FlyCalibration* calibration = flyCalibration(replay->fly, number);
        entries.push_back({number, recorder(number - 1),
                           calibration ? std::optional(*calibration) : std::nullopt});
    }
    // Kept as a value for the thread; the event pointer does not outlast the edit below.
    const double freeze = event->flyAt;
    const HeldFolderPtr heldFly = heldFlyFolder();
    if (!heldFly) {
        editEvent(id, [](ReplayEvent& e) { e.flyState = std::string(kFlyError) + "no session folder"; });
        return;
    }
    // The worker reaches the render's files only through this program's
    // descriptors of the folders, held until the render's answer is taken:
    // a link put on the session folder's path since it was judged leads it
    // nowhere.
    const QString workName = workNameOf(id, generation);
    const QString work = heldFly->shown() + u'/' + workName;
    // Filled before editCfg, while the event and preset pointers are still good. The thread adds
    // the work folder and the cameras.
    QJsonObject request{
        {"cmd", "render"},
        {"engine", QString::fromStdString(preset->engine)},
        {"provider", QString::fromStdString(preset->provider)},
        {"prompt", QString::fromStdString(preset->prompt)},
        {"freeze", freeze},
        {"seconds", flyRequestSeconds(event->flySeconds, preset->flySeconds)},
        {"fps", flyRequestFps(d->services.frameRate ? d->services.frameRate() : 0.0)},
        {"out", heldFly->throughDescriptor(resultNameOf(id, generation))},
        {"event", id},
    };
    editCfg(
        [id](ReplaySource& r) {
            for (ReplayEvent& e : r.events)
                if (e.id == id)
                    e.flyState = kFlyRendering;
        },
        false);
    d->startExport([this, id, generation, entries = std::move(entries), freeze, work, heldFly, workName,
                    request = std::move(request)]() mutable {
        setThreadQos(ThreadWorker);
        // A folder of that name may be left from an earlier run of the
        // program; the cameras' copies are written beneath the held session
        // folder.
        heldFly->removeFolder(workName);
        const HeldFolderPtr workFolder = heldFly->folder(workName, true);
        QJsonArray cameras;
        QString error = workFolder ? QString() : QStringLiteral("cannot create ") + work;
        // The first error ends the loop: a render is sent with all its cameras or not at all.
        for (std::size_t i = 0; i < entries.size() && error.isEmpty(); ++i) {
            const FlyEntry& entry = entries[i];
            const QString prefix = QStringLiteral("camera %1: ").arg(entry.number);
            if (!entry.recorder) {
                error = prefix;
                break;
            }
            std::vector<double> times;
            // The position in the chain is part of the name, so a camera listed twice gets two
            // files.
            const QString name = QStringLiteral("cam%1_%2.mov").arg(entry.number).arg(i + 1);
            // A freeze point at 20000 gives a clip from 18700 to 21300. The job writes the picture
            // times into `times`, which has to outlive the run and is read right after it.
            const ReplayExportJob job{.recorder = entry.recorder, .in = freeze - kClipHalfMs,
                                      .out = freeze + kClipHalfMs, .path = work + u'/' + name, .folder = workFolder,
                                      .name = name, .segments = {},
                                      .times = &times, .cancel = &d->exportCancel};
            QString reason;
            if (!job.run(ReplayExportMode::Copy, {}, &reason)) {
                error = prefix + reason;
                break;
            }
            // The copy says its range and matrix itself (jpeg_colours.h).
            QJsonObject camera{{"slot", entry.number},
                               {"video", workFolder->throughDescriptor(name)},
                               {"times", jsonNumbers(times)}};
            // Left out of the object when there is none, which can happen only with the engine
            // that needs no calibration or when the settings have changed since the checks.
            if (entry.calibration)
                camera.insert("calibration", calibrationObject(*entry.calibration));
            cameras.append(camera);
        }
        request.insert("workdir", workFolder ? workFolder->throughDescriptor() : work);
        request.insert("cameras", cameras);
        entries.clear();  // the recorders are let go on this thread
        if (d->exportCancel.load())
            return;  // the quit: nothing more reaches the show
        // Posted on failure too: flyExported alone decides whether the error still concerns the
        // event. The captured files keep both folders held on the way.
        QMetaObject::invokeMethod(
            this,
            [this, id, generation, request, error, files = Impl::FlyFiles{heldFly, workFolder}] {
                d->flyExported(id, generation, request, error, files);
            },
            Qt::QueuedConnection);
    });
}

void ReplayEngine::Impl::flyExported(int id, int generation, QJsonObject request, const QString& error,
                                     const FlyFiles& files)
{
    // The event may have been rendered again, cleared or deleted while the clips were copied.
    if (!flyCurrent(id, generation)) {
        dropFlyResult(id, generation, files.fly);
        return;
    }
    if (!error.isEmpty()) {
        owner.editEvent(id, [&error](ReplayEvent& e) { e.flyState = std::string(kFlyError) + error.toStdString(); });
        return;
    }
    // A stale report is just ignored; clearing up is left to the final answer. A "pct" of 45 is
    // stored as 0.45, a missing one as 0.
    const auto progress = [this, id, generation](const QJsonObject& reply) {
        if (!flyCurrent(id, generation))
            return;
        flyProgress[id] = reply.value("pct").toInt(0) / 100.0;
        Q_EMIT owner.changed();
    };
    // The folders stay held until the answer: the result is taken from the
    // held fly folder by its name, whatever path the worker says.
    const auto done = [this, id, generation, files](const QJsonObject& reply) {
        // Tested again, since the worker's answer can come long after the request was sent.
        if (!flyCurrent(id, generation)) {
            dropFlyResult(id, generation, files.fly);
            return;
        }
        flyProgress.erase(id);
        // Any other final reply counts as a failure, with "failed" as its text when it carries no
        // message.
        if (reply.value("event").toString() == QLatin1String("done")) {
            owner.importFly(files.fly, resultNameOf(id, generation), id, generation);
            return;
        }
        // The worker names a file as it was handed it: said with its folder's path.
        QString said = reply.value("message").toString(QStringLiteral("failed"));
        // The slash on both sides limits the replacement to paths beneath the folder, so a longer
        // path that merely starts with the same characters is left alone.
        for (const HeldFolderPtr& folder : {files.fly, files.work})
            if (folder)
                said.replace(folder->throughDescriptor() + u'/', folder->shown() + u'/');
        const std::string message = said.toStdString();
        owner.editEvent(id, [&message](ReplayEvent& e) { e.flyState = std::string(kFlyError) + message; });
    };
    // The shared files go along with the request, so the descriptor paths named in it stay open
    // while the worker uses them.
    flyWorker().send(std::move(request), done, progress, std::make_shared<FlyFiles>(files));
}

}  // namespace kvn
