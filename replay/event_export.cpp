// The replay engine's exports of events: the selected events as MP4 files
// for the "Replay Events" List input, and the last event on its own,
// written on worker threads the engine owns and joins at the quit.
#include "app/log.h"
#include "model/api_error.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/camera_recorder.h"
#include "replay/clip_export.h"
#include "replay/replay_engine_impl.h"

#include <QDateTime>
#include <QDir>
#include <QMetaObject>

namespace kvn {

namespace {

QString exportFolder(const ReplaySource& replay)
{
    if (!replay.exportFolder.empty())
        return QString::fromStdString(replay.exportFolder);
    return QDir::homePath() + QStringLiteral("/Movies/Kavren Replay");
}

// "<folder>/Replay Event <id> - HH-mm-ss.mp4", the in point in local time.
QString eventFile(const QString& folder, const ReplayEvent& event)
{
    const QString when = QDateTime::fromMSecsSinceEpoch(std::int64_t(event.inPoint)).toString("HH-mm-ss");
    return QStringLiteral("%1/Replay Event %2 - %3.mp4").arg(folder).arg(event.id).arg(when);
}

}  // namespace

void ReplayEngine::Impl::startExport(std::function<void()> work)
{
    exportCancel = false;
    ++exportsRunning;
    exportThreads.emplace_back([this, work = std::move(work)] {
        work();
        --exportsRunning;
    });
}

int ReplayEngine::exportsRunning() const { return d->exportsRunning.load(); }

void ReplayEngine::exportLastEvent()
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    const ReplayEvent* event = replay ? lastEvent() : nullptr;
    if (!event || !(event->inPoint < event->outPoint))
        return;
    const std::vector<int> angles = replayEventAngles(*event);
    const std::shared_ptr<CameraRecorder> camera = angles.empty() ? nullptr : recorder(angles.front());
    const QString folder = exportFolder(*replay);
    if (!QDir().mkpath(folder)) {
        logWarning(QStringLiteral("Instant Replay export: Unable to create %1").arg(folder));
        return;
    }
    const ReplayExportJob job{.recorder = camera, .in = event->inPoint, .out = event->outPoint,
                              .path = eventFile(folder, *event), .segments = {}, .times = nullptr,
                              .cancel = &d->exportCancel};
    d->startExport([job] {
        QString error;
        if (job.run(ReplayExportMode::HighQuality, {}, &error))
            logInfo(QStringLiteral("Instant Replay: exported %1").arg(job.path));
        else
            logWarning(QStringLiteral("Instant Replay export: %1").arg(error));
    });
}

void ReplayEngine::moveSelectedEventsToList()
{
    Store* store = d->services.store;
    const ReplaySource* replay = store ? replayConfig(*store) : nullptr;
    if (!replay)
        throw ApiError("No Instant Replay input");
    const QString folder = exportFolder(*replay);
    std::vector<ReplayExportJob> jobs;
    for (const ReplayEvent* event : listEvents(-1)) {
        if (!d->selection.count(event->id) || !(event->inPoint < event->outPoint))
            continue;
        const std::vector<int> angles = replayEventAngles(*event);
        const std::shared_ptr<CameraRecorder> camera = angles.empty() ? nullptr : recorder(angles.front());
        if (!camera)
            continue;
        jobs.push_back({.recorder = camera, .in = event->inPoint, .out = event->outPoint,
                        .path = eventFile(folder, *event), .segments = {}, .times = nullptr,
                        .cancel = &d->exportCancel});
    }
    if (jobs.empty())
        throw ApiError("No selected events to move to the List");
    if (!QDir().mkpath(folder))
        throw ApiError("Unable to create " + folder.toStdString());
    d->startExport([this, jobs = std::move(jobs)] {
        const ReplayExportResults results = exportReplayBatch(jobs);
        if (d->exportCancel.load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, results] {
                if (d->services.store)
                    replayEventsToList(*d->services.store, d->services.addList, results.written, results.errors);
            },
            Qt::QueuedConnection);
    });
}

void ReplayEngine::stopExports()
{
    d->exportCancel = true;
    for (std::thread& thread : d->exportThreads)
        if (thread.joinable())
            thread.join();
    d->exportThreads.clear();
}

}  // namespace kvn
