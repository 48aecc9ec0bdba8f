// The replay engine's exports of events: the selected events as MP4 files
// for the "Replay Events" List input, and the last event on its own,
// written on worker threads the engine owns and joins at the quit.
#include "app/log.h"
#include "app/write_judge.h"
#include "model/api_error.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/camera_recorder.h"
#include "replay/clip_export.h"
#include "replay/replay_engine_impl.h"

#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace kvn {

namespace {

// Only chooses the path; the folder is made later, when holdExportFolder takes hold of it.
QString exportFolder(const ReplaySource& replay)
{
    if (!replay.exportFolder.empty())
        return QString::fromStdString(replay.exportFolder);
    return QDir::homePath() + QStringLiteral("/Movies/Kavren Replay");
}

// `folder`, the export folder the input names, held and judged as the
// caller who set it (app/write_judge.h) before it is made; throws
// kvn::ApiError.
HeldFolderPtr holdExportFolder(const Store& store, const ReplaySource& replay, const QString& folder)
{
    // The setting goes in as it is stored, even when it is empty and `folder` is the default path.
    return holdFolder(store, {folderValue(replay.exportFolder)}, folder.toStdString(),
                      "Unable to create " + folder.toStdString());
}

// "Replay Event <id> - HH-mm-ss.mp4", the in point in local time.
QString eventFileName(const ReplayEvent& event)
{
    // The id keeps two events of the same second apart. Exporting an event again gives the same
    // name unless its in point has moved to another second.
    const QString when = QDateTime::fromMSecsSinceEpoch(std::int64_t(event.inPoint)).toString("HH-mm-ss");
    return QStringLiteral("Replay Event %1 - %2.mp4").arg(event.id).arg(when);
}

// The job's file in the held export folder, judged as the folder's setter.
void placeEvent(ReplayExportJob& job, const Store& store, const ReplaySource& replay, const HeldFolderPtr& held,
                const QString& folder, const ReplayEvent& event)
{
    // The name is what is opened beneath the held folder; the path serves the check and the
    // messages. The job gets its folder last, so a check that throws leaves it without one.
    job.name = eventFileName(event);
    job.path = folder + u'/' + job.name;
    requireWritableIn(store, {folderValue(replay.exportFolder)}, *held, job.name, job.path.toStdString());
    job.folder = held;
}

}  // namespace

// Runs `work` on a thread of its own. The work must not throw, since an exception leaving a
// std::thread ends the program. Finished threads stay in the list until stopExports joins them.
void ReplayEngine::Impl::startExport(std::function<void()> work)
{
    exportCancel = false;
    // Counted before the thread exists, so exportsRunning() cannot miss an export that was started
    // but has not yet run.
    ++exportsRunning;
    exportThreads.emplace_back([this, work = std::move(work)] {
        work();
        --exportsRunning;
    });
}

// Counts works rather than files: a batch is one, and so are the camera copies of one fly-through
// render.
int ReplayEngine::exportsRunning() const { return d->exportsRunning.load(); }

void ReplayEngine::exportLastEvent()
{
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    const ReplayEvent* event = replay ? lastEvent() : nullptr;
    // Written as a negated "less than" so that a NaN time is refused along with an empty or
    // reversed span.
    if (!event || !(event->inPoint < event->outPoint))
        return;
    // Only the event's first angle is exported.
    const std::vector<int> angles = replayEventAngles(*event);
    const std::shared_ptr<CameraRecorder> camera = angles.empty() ? nullptr : recorder(angles.front());
    const QString folder = exportFolder(*replay);
    ReplayExportJob job{.recorder = camera, .in = event->inPoint, .out = event->outPoint, .path = {},
                        .folder = nullptr, .name = {}, .segments = {}, .times = nullptr, .cancel = &d->exportCancel};
    // Folder and file are judged here, before any thread starts; a refusal ends as a warning in
    // the log instead of reaching the caller.
    try {
        placeEvent(job, *d->services.store, *replay, holdExportFolder(*d->services.store, *replay, folder), folder,
                   *event);
    } catch (const ApiError& refused) {
        logWarning(QStringLiteral("Instant Replay export: %1").arg(QString::fromUtf8(refused.what())));
        return;
    }
    // The closure's copy of the job keeps the recorder and the held folder alive until the file is
    // written. The cancel flag is a plain pointer into the engine, which therefore has to join the
    // thread before it goes.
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
    // Pushed together with `jobs`, so events[i] belongs to jobs[i]. These point into the store's
    // events and are used only before the thread starts.
    std::vector<const ReplayEvent*> events;
    for (const ReplayEvent* event : listEvents(-1)) {
        if (!d->selection.count(event->id) || !(event->inPoint < event->outPoint))
            continue;
        const std::vector<int> angles = replayEventAngles(*event);
        const std::shared_ptr<CameraRecorder> camera = angles.empty() ? nullptr : recorder(angles.front());
        // An event whose first angle has no recorder is left out of the batch without an error.
        if (!camera)
            continue;
        jobs.push_back({.recorder = camera, .in = event->inPoint, .out = event->outPoint, .path = {},
                        .folder = nullptr, .name = {}, .segments = {}, .times = nullptr, .cancel = &d->exportCancel});
        events.push_back(event);
    }
    // Checked before the folder is held, so a call with nothing to export creates no folder.
    if (jobs.empty())
        throw ApiError("No selected events to move to the List");
    const HeldFolderPtr held = holdExportFolder(*store, *replay, folder);
    // Every file is judged before the first is written: one refusal throws out of here and nothing
    // is exported.
    for (std::size_t i = 0; i < jobs.size(); ++i)
        placeEvent(jobs[i], *store, *replay, held, folder, *events[i]);
    d->startExport([this, jobs = std::move(jobs)] {
        const ReplayExportResults results = exportReplayBatch(jobs);
        // After a cancel nothing is added to the List, not even files already finished.
        if (d->exportCancel.load())
            return;
        // The store is changed on the engine's thread, once for the whole batch; it is looked up
        // again there because time has passed.
        QMetaObject::invokeMethod(
            this,
            [this, results] {
                if (d->services.store)
                    replayEventsToList(*d->services.store, d->services.addList, results.written, results.errors);
            },
            Qt::QueuedConnection);
    });
}

void ReplayEngine::runExportJobs(std::vector<ReplayExportJob> jobs, int mode, QObject* owner,
                                 std::function<void(double share)> progress,
                                 std::function<void(std::vector<QString> errors)> done)
{
    for (ReplayExportJob& job : jobs) {
        // Replaces whatever flag the caller put in, so that stopExports reaches these jobs too.
        job.cancel = &d->exportCancel;
        if (!job.folder) {  // a file the operator chose: its folder held now
            const HeldFile file = holdNow(job.path);
            job.folder = file.folder;
            job.name = file.name;
        }
    }
    // Calls reach the GUI thread through the engine, which outlives every
    // export thread, and go on only while the owner is still there.
    const QPointer<QObject> guard(owner);
    // The owner is tested when the queued call runs, not when it is posted, so one destroyed in
    // between is not called.
    auto post = [this, guard](std::function<void()> call) {
        QMetaObject::invokeMethod(
            this, [guard, call = std::move(call)] { if (guard) call(); }, Qt::QueuedConnection);
    };
    d->startExport([this, jobs = std::move(jobs), mode, post, progress = std::move(progress),
                    done = std::move(done)] {
        std::vector<QString> errors;
        // At least 1, to keep the division below defined. With no jobs the loop is skipped and
        // `done` still arrives, with no errors.
        const double count = double(std::max<std::size_t>(jobs.size(), 1));
        for (std::size_t i = 0; i < jobs.size() && !d->exportCancel.load(); ++i) {
            QString error;
            // Turns one job's fraction into the batch's: half-way through the third of four jobs
            // is (2 + 0.5) / 4 = 0.625.
            const auto share = [&post, &progress, i, count](double fraction) {
                post([progress, value = (double(i) + fraction) / count] { progress(value); });
            };
            // A failed job adds its error and the next one still runs.
            if (!jobs[i].run(ReplayExportMode(std::clamp(mode, 0, 2)), share, &error))
                errors.push_back(error);
        }
        // A cancelled batch never calls `done`.
        if (!d->exportCancel.load())
            post([done, errors] { done(errors); });
    });
}

void ReplayEngine::stopExports()
{
    // Raised before the joins, which would otherwise wait for every export to run to its end. The
    // exports only queue calls to the engine's thread and never wait for them, so joining on that
    // thread cannot deadlock.
    d->exportCancel = true;
    for (std::thread& thread : d->exportThreads)
        if (thread.joinable())
            thread.join();
    d->exportThreads.clear();
}

}  // namespace kvn
