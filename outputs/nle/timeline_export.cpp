/*
 * Turns a finished take into an FCPXML and a Premiere XML, either at once for the named function
 * or through a chain of timed checks after a stop. A check ends in a write or, while its context
 * lives, in a timer that checks again with a higher attempt number, so the chain has a fixed
 * limit. Probing and writing for the checks run on a pool thread; the caller's own check, the log,
 * the toasts and the timers stay on the GUI thread. The take travels as a shared pointer to const,
 * so no step changes it while another reads it.
 */
#include "outputs/nle/timeline_export.h"
#include "model/api_error.h"
#include "outputs/nle/timeline_writers.h"
#include "ui/windows/message_boxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace kvn::nle {

namespace {

// Files without video are not probed, so a take that has no video file counts as measurable at
// once.
bool recordingsMeasurable(const Take& take)
{
    const Rate rate = rateFor(take.fps);
    bool ready = true;
    for (const TakeFile& file : take.files)
        if (file.video && probeFrameCount(file.path, rate) <= 0)
            ready = false;  // every file is measured all the same
    return ready;
}

// An error comes before the paths: when the FCPXML was written but the Premiere file failed, only
// the error is logged and shown.
void reportExport(const std::vector<std::string>& paths, const std::string& error, const ExportHost& host)
{
    const auto log = [&host](const std::string& line) {
        if (host.log)
            host.log(line);
    };
    if (!error.empty()) {
        const std::string text = "MultiCorder timeline: " + error;
        log(text);
        showToast(QString::fromStdString(text), 5000);
        return;
    }
    for (const std::string& path : paths)
        log("MultiCorder timeline written: " + path);
    if (!paths.empty())
        showToast(QStringLiteral("Editing timelines written: %1 (Resolve / FCP) and the Premiere XML")
                      .arg(QFileInfo(QString::fromStdString(paths.front())).fileName()),
                  5000);
}

// Runs `work` on a pool thread (it probes and writes files, which the GUI
// thread must not wait on) and `then` back on the GUI thread, unless the
// host's context went away meanwhile.
void offGuiThread(const ExportHost& host, std::function<void()> work, std::function<void()> then)
{
    QPointer<QObject> context = host.context;
    // A null QPointer alone cannot tell a host that never had a context from one whose context was
    // destroyed. Only the second case drops `then`.
    const bool hadContext = host.context != nullptr;
    QThreadPool::globalInstance()->start([work = std::move(work), then = std::move(then), context, hadContext] {
        work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [then, context, hadContext] {
                if (hadContext && !context)
                    return;
                then();
            },
            Qt::QueuedConnection);
    });
}

struct Outcome {
    // True once a write was tried, even one that failed; false asks for another check.
    bool written = false;
    std::vector<std::string> paths;
    std::string error;
};

void writeAndReport(std::shared_ptr<const Take> take, const ExportHost& host)
{
    // Needs no lock: the pool thread fills it before it queues the second step, and only that step
    // reads it afterwards.
    auto outcome = std::make_shared<Outcome>();
    offGuiThread(
        host, [take, outcome] { outcome->paths = writeTimelines(*take, outcome->error); },
        [outcome, host] { reportExport(outcome->paths, outcome->error, host); });
}

void scheduleCheck(std::shared_ptr<const Take> take, ReadyCheck ready, int attempt, const ExportHost& host)
{
    // The timer belongs to the context, so a context destroyed before the timeout takes the
    // pending check with it.
    QTimer::singleShot(checkIntervalMs(), host.context ? host.context : QCoreApplication::instance(),
                       [take = std::move(take), ready = std::move(ready), attempt, host]() mutable {
                           exportWhenReady(std::move(take), std::move(ready), attempt, host);
                       });
}

}  // namespace

std::vector<std::string> writeTimelines(const Take& take, std::string& error)
{
    const std::optional<EditPlan> plan = buildEditPlan(std::make_shared<const Take>(take), error);
    if (!plan)
        return {};
    // A take named "Show" gives "Show Multicam.fcpxml" and "Show Multicam (Premiere).xml". The
    // full path serves the result and the messages; the writers get the bare name and resolve it
    // in the held folder.
    const std::string base = take.folder + "/" + take.name + " Multicam";
    const std::string fcpxml = base + ".fcpxml";
    const HeldFolderPtr folder = take.held ? take.held : HeldFolder::open(QString::fromStdString(take.folder));
    const QString name = QString::fromStdString(take.name + " Multicam");
    if (!folder) {
        error = "Unable to write " + fcpxml;
        return {};
    }
    if (!writeFcpxml(*plan, *folder, name + ".fcpxml", error))
        return {};
    std::vector<std::string> written{fcpxml};
    const std::string premiere = base + " (Premiere).xml";
    if (writePremiereXml(*plan, *folder, name + " (Premiere).xml", error))
        written.push_back(premiere);
    return written;
}

void exportWhenReady(std::shared_ptr<const Take> take, ReadyCheck ready, int attempt, const ExportHost& host)
{
    if (ready) {  // the caller's own check, of GUI-thread state
        // Attempt 239 with a false answer schedules attempt 240, which exports whatever `ready`
        // says.
        if (ready() || attempt >= 240)
            writeAndReport(std::move(take), host);
        else
            scheduleCheck(std::move(take), std::move(ready), attempt + 1, host);
        return;
    }
    // Without one, every video file must be measurable: probing them, and
    // then writing, happen on a pool thread.
    auto outcome = std::make_shared<Outcome>();
    offGuiThread(
        host,
        [take, attempt, outcome] {
            // Leaving `written` false makes the GUI step below schedule the next check. At attempt
            // 20 the write goes ahead even if a file still can't be measured.
            if (!recordingsMeasurable(*take) && attempt < 20)
                return;
            outcome->written = true;
            outcome->paths = writeTimelines(*take, outcome->error);
        },
        [take, attempt, outcome, host] {
            if (outcome->written)
                reportExport(outcome->paths, outcome->error, host);
            else
                scheduleCheck(take, {}, attempt + 1, host);
        });
}

bool handleFunction(const std::string& name, const FunctionCall&)
{
    if (name != kExportFunction)
        return false;
    if (!lastTake())
        throw ApiError(kNoTakeYet);
    std::string error;
    const std::vector<std::string> paths = writeTimelines(*lastTake(), error);
    // Also thrown when only the Premiere file failed; the FCPXML is then already in the folder.
    if (!error.empty())
        throw ApiError(error);
    QStringList shown;
    for (const std::string& path : paths)
        shown << QString::fromStdString(path);
    showToast("Written: " + shown.join(", "), 5000);
    return true;
}

}  // namespace kvn::nle
