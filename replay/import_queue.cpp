// The replay engine's import queue: files and fly-through videos waiting
// for the one import thread, the thread itself, and what a finished import
// does to the events (GUI thread, through queued calls).
#include "app/log.h"
#include "model/api_error.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "platform/thread_qos.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_engine_impl.h"
#include "replay/replay_files.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Used in runImports() to keep an imported clip's start clear of the end of what the clip camera
// already holds.
constexpr double kClipGapMs = 1000;  // clips follow each other at least this far apart

std::string fileNameOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName().toStdString(); }
// Drops only the last suffix: "/clips/goal.1.mp4" gives "goal.1", which becomes the event's text.
std::string baseNameOf(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
}

}  // namespace

bool ReplayEngine::Impl::startImports()
{
    // The flag is tested and set under the mutex under which runImports() finds the queue empty
    // and clears it. A job queued before this call is thus either taken by the running thread or
    // gets a new one.
    std::unique_lock lock(importMutex);
    if (importRunning.load())
        return false;
    importRunning = true;
    lock.unlock();
    // Assigning to a std::thread that is still joinable would terminate the program, so even a
    // finished thread is joined first.
    if (importThread.joinable())
        importThread.join();  // a finished thread, or one about to leave its loop
    // stopImports() leaves the flag set; it must be down before the new thread first tests it, or
    // the loop would end without taking a job.
    importCancel = false;
    importThread = std::thread([this] { owner.runImports(); });
    return true;
}

void ReplayEngine::importFiles(const std::vector<std::string>& paths)
{
    Store* store = d->services.store;
    if (!store || !replayInput(*store))
        throw ApiError("No Instant Replay input");
    if (paths.empty())
        throw ApiError("No file to import");
    std::vector<std::string> present;
    // Only the first missing path is reported; the files that exist are still imported.
    std::string missing;
    for (const std::string& path : paths) {
        if (QFileInfo::exists(QString::fromStdString(path)))
            present.push_back(path);
        else if (missing.empty())
            missing = "File not found: " + path;
    }
    syncSession();
    const std::shared_ptr<CameraRecorder> camera = recorder(kClipsKey);
    if (!camera)
        throw ApiError(missing.empty() ? std::string("No Instant Replay session") : missing);
    const std::shared_ptr<AudioRecorder> audio = audioRecorder(kClipsKey);
    const ReplaySource* replay = replayConfig(*store);
    const ImportSize size = replayImportSize(replay ? replay->size : std::string());
    if (!present.empty()) {
        {
            std::lock_guard lock(d->importMutex);
            // The closing zeros are the event id and generation. Event id 0 marks a plain clip,
            // for which a new event is made when the import is done.
            for (const std::string& path : present)
                d->importQueue.push_back({path, nullptr, camera, audio, size.width, size.height, 0, 0});
            // With nothing missing this is empty and so also clears the message of an earlier
            // import.
            d->importMessage = missing;
        }
        d->startImports();
        Q_EMIT changed();
    }
    // The files that exist import; the call still says which one did not.
    if (!missing.empty()) {
        logWarning(QStringLiteral("Instant Replay import: %1").arg(QString::fromStdString(missing)));
        throw ApiError(missing);
    }
}

void ReplayEngine::importFly(const HeldFolderPtr& fly, const QString& name, int eventId, int generation)
{
    // A render is accepted only while it is the event's current generation; a superseded one is
    // handed to dropFlyResult(). flyImportDone() repeats the test, because the event can change
    // while the import waits or runs.
    if (!d->flyCurrent(eventId, generation)) {
        d->dropFlyResult(eventId, generation, fly);
        return;
    }
    syncSession();
    const std::shared_ptr<CameraRecorder> camera = recorder(kClipsKey);
    const std::string path = name.toStdString();
    // A negative size means the video cannot be found or read in the held folder, where `name` is
    // looked up.
    if (!camera || !fly || fileSize(*fly, path) < 0) {
        editEvent(eventId, [](ReplayEvent& e) { e.flyState = "error: no clip"; });
        return;
    }
    const ReplaySource* replay = d->services.store ? replayConfig(*d->services.store) : nullptr;
    const ImportSize size = replayImportSize(replay ? replay->size : std::string());
    {
        std::lock_guard lock(d->importMutex);
        // Put in front so a finished render passes the files still waiting; the import already
        // running is not interrupted.
        d->importQueue.push_front(
            {path, fly, camera, audioRecorder(kClipsKey), size.width, size.height, eventId, generation});
    }
    d->startImports();
}

void ReplayEngine::stopImports()
{
    // Raised before the join, so the import in progress can see it and end early. The mutex is not
    // held while joining because the thread takes it for its progress and its next job.
    d->importCancel = true;
    if (d->importThread.joinable())
        d->importThread.join();
    std::lock_guard lock(d->importMutex);
    d->importQueue.clear();
    // A cancelled thread leaves without clearing this flag; left set, it would make startImports()
    // refuse further launches.
    d->importRunning = false;
    d->importFile.clear();
}

void ReplayEngine::runImports()
{
    setThreadQos(ThreadWorker);
    while (!d->importCancel.load()) {
        ImportJob job;
        {
            std::lock_guard lock(d->importMutex);
            // Finding the queue empty and clearing importRunning form one step under the lock, so
            // no job can slip in between and be left without a thread.
            if (d->importQueue.empty()) {
                d->importRunning = false;
                d->importFile.clear();
                break;
            }
            job = std::move(d->importQueue.front());
            d->importQueue.pop_front();
            d->importFile = fileNameOf(job.path);
            d->importProgress = 0;
        }
        // Starts at the present time, or 1000 ms after the camera's last picture if that is later:
        // with a last time of 60000, a present of 58000 gives 61000 and one of 75000 gives 75000.
        const double start = std::max(job.camera->lastTime() + kClipGapMs, d->now());
        // Runs without the mutex, so files can be queued and the status read during a long import;
        // only the progress callback locks briefly.
        const ImportResult result = importClipFile(
            job.path, *job.camera, job.audio.get(), job.width, job.height, start, d->importCancel,
            [this](double progress) {
                std::lock_guard lock(d->importMutex);
                d->importProgress = progress;
            },
            job.folder.get());
        // A cancelled import reports nothing, not even an error; stopImports() tidies the shared
        // state after its join.
        if (d->importCancel.load())
            return;
        // The recorders stay with the job's copy: the GUI thread lets go of them.
        QMetaObject::invokeMethod(
            this,
            [this, job = std::move(job), result] {
                // Runs on the engine's own thread, where events may be edited; the event id tells
                // a fly-through video from a plain clip.
                if (job.eventId != 0)
                    d->flyImportDone(job, result);
                else
                    d->importDone(job, result);
            },
            Qt::QueuedConnection);
    }
    // Lets listeners refresh once the loop has ended, as the status no longer names a file.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
}

void ReplayEngine::Impl::importDone(const ImportJob& job, const ImportResult& result)
{
    if (!result.error.empty()) {
        {
            std::lock_guard lock(importMutex);
            importMessage = result.error;
        }
        logWarning(QStringLiteral("Instant Replay import: %1").arg(QString::fromStdString(result.error)));
        Q_EMIT owner.changed();
        return;
    }
    // The replay input may have been removed while the file was importing; the result then gets no
    // event.
    if (!services.store || !replayInput(*services.store))
        return;
    // Stays 0 if the edit below is not carried out, and lastAddedId is then left alone.
    int id = 0;
    owner.editCfg(
        [&](ReplaySource& replay) {
            ReplayEvent event;
            event.id = id = replayNextEventId(replay);
            // Event cameras are numbered from 1, while kClipsCamera counts from 0.
            event.camera = kClipsCamera + 1;
            event.cameras = {kClipsCamera + 1};
            event.inPoint = result.start;
            event.outPoint = result.end;
            event.speed = 1.0;
            event.text = baseNameOf(job.path);
            event.clip = job.path;
            event.clipStart = result.start;
            event.list = replayCurrentList(replay);
            replay.events.push_back(std::move(event));
            // The stable sort keeps events with equal in points in their existing order.
            if (replay.autoSort)
                std::stable_sort(replay.events.begin(), replay.events.end(),
                                 [](const ReplayEvent& a, const ReplayEvent& b) { return a.inPoint < b.inPoint; });
        },
        true);
    if (id != 0)
        lastAddedId = id;
}

void ReplayEngine::Impl::flyImportDone(const ImportJob& job, const ImportResult& result)
{
    if (!flyCurrent(job.eventId, job.generation)) {
        dropFlyResult(job.eventId, job.generation, job.folder);
        return;  // a newer render of the event was started since, or the event is gone
    }
    owner.editEvent(job.eventId, [&result](ReplayEvent& e) {
        // On an error only the state text changes; flyIn and flyOut keep the values they had.
        if (!result.error.empty()) {
            e.flyState = "error: " + result.error;
            return;
        }
        e.flyIn = result.start;
        e.flyOut = result.end;
        e.flyState = "ready";
    });
}

std::string ReplayEngine::importStatus() const
{
    std::lock_guard lock(d->importMutex);
    // No file in progress: shows the last error, or nothing if there was none.
    if (d->importFile.empty())
        return d->importMessage;
    // A progress of 0.426 with two files waiting reads "Importing goal.mp4 43 % (2 more)"; the
    // current file has already left the queue and is not counted.
    std::string text = "Importing " + d->importFile + " " + std::to_string(int(std::lround(d->importProgress * 100))) +
                       " %";
    if (!d->importQueue.empty())
        text += " (" + std::to_string(d->importQueue.size()) + " more)";
    return text;
}

bool ReplayEngine::importing() const { return d->importRunning.load(); }

}  // namespace kvn
