/*
 * Drives a Python child through lines of JSON on its pipes and a shared-memory file for pictures
 * and sound. One thread runs loop, which takes a snapshot of Shared on each turn, sees to it that
 * a child runs, and then loads the script, configures it or computes a frame. Most failures go
 * through fail, which reports, ends the child where there is one and sets a time for the next try,
 * so later turns build everything up again. Other threads reach the worker only through Shared,
 * the atomics and the released flag under hookMutex.
 */
#include "sources/custom/custom_worker.h"

#include "audio/audio_ring.h"
#include "platform/helper_process.h"
#include "platform/process_group.h"
#include "platform/thread_qos.h"
#include "sources/custom/audio_exchange.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_messages.h"
#include "sources/custom/custom_shared.h"
#include "sources/custom/script_files.h"
#include "sources/custom/shm_file.h"
#include "model/json.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

const QString kNoPython = QStringLiteral(
    "Python was not found on this computer.\nInput Settings > Custom > Set up Python... installs what the script "
    "needs,\nor choose the interpreter there.");
const QString kNumpyHint =
    QStringLiteral("\nInput Settings > Custom > Set up Python... installs numpy into Kavren's own Python environment.");
const QString kStopped = QStringLiteral("Python stopped.");
const std::string kHungNotice = "The script did not answer for 8 seconds (an endless loop?); it was restarted.";

QString q(const std::string& text) { return QString::fromStdString(text); }

double steadySeconds()
{
    // A steady clock keeps restart delays and frame times right when the system time is changed.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Shared-memory files are numbered process-wide: a retired worker may still
// hold its file while a new input with the same key makes one.
int nextShmSerial()
{
    // Atomic because each input's worker counts from its own thread.
    static std::atomic<int> serial{0};
    return ++serial;
}

}  // namespace

// Once the thread runs, members that are neither atomic nor guarded by a mutex belong to it, apart
// from thread itself, which start and stop handle from outside.
struct Worker::Impl {
    std::string key;
    std::shared_ptr<Shared> shared;
    WorkerHooks hooks;
    WorkerTimes times;
    std::unique_ptr<QThread> thread;
    // Taken with an exchange in loop, so several requests before one turn cause a single restart.
    std::atomic<bool> restartRequested{false};

    // Child process.
    std::unique_ptr<QProcess> process;
    // Holds the unfinished last line until its newline arrives.
    QByteArray stderrBuffer;
    // No child is started before this time, in seconds of now(); 0 lets the first start go ahead
    // at once.
    double restartAt = 0;
    bool overlong = false;  // the last read failed on a line past kMaxLineBytes

    // Shared memory.
    ShmFile shm;
    ShmLayout layout;
    // Files that closing did not remove; purgeOldFiles tries them again.
    QStringList pendingDeletes;

    // Script.
    QString scriptPath;
    QDateTime scriptTime;
    // 0 means that a load is due: Shared counts script generations from 1, so 0 differs from each
    // of them.
    std::uint64_t loadedGeneration = 0;
    bool loaded = false;
    // The script error reported last, kept so that the same text is not reported on frame after
    // frame.
    std::string lastError;
    // Outlives the restart it explains: the next load shows it in the status, and the first good
    // frame clears it.
    std::string restartNotice;
    std::string pendingError;

    // Configuration.
    bool configured = false;
    // Valid only together with configured, because Shared counts config generations from 0.
    std::uint64_t configuredGeneration = 0;
    int width = 0;
    int height = 0;
    std::uint64_t sentValuesRevision = 0;

    // Frames.
    std::int64_t frameCount = 0;
    double startTime = 0;
    SampleClock sampleClock;
    OutputSound outputSound;
    bool audioSeen = false;
    std::vector<float> scratch;

    // Statistics.
    double statsStart = 0;
    double msSum = 0;
    double roundTripSum = 0;
    int doneCount = 0;
    int pictureCount = 0;
    // Atomic, like the next two, because Worker's accessors read them from other threads.
    std::atomic<int> underruns{0};
    std::atomic<int> outputGaps{0};
    std::atomic<qint64> childPid{0};

    // Every hook and every Hub report runs under hookMutex while the worker
    // is not released: release() waits for the one running at most, and
    // nothing reaches the input, its Status or its log after it.
    std::mutex hookMutex;
    bool released = false;

    // fn runs with hookMutex held, so it must not call hook, update, log or report again: the
    // mutex is not recursive. The placeholder hook takes shared->mutex inside, so the lock order
    // is hookMutex first; never call this while holding shared->mutex.
    template <class Fn>
    void hook(Fn&& fn)
    {
        std::lock_guard lock(hookMutex);
        if (!released)
            fn();
    }

    double now() const { return hooks.now ? hooks.now() : steadySeconds(); }
    void update(const std::function<void(Status&)>& fn, bool notify)
    {
        hook([&] { Hub::instance().update(key, fn, notify); });
    }
    void log(const QString& text)
    {
        hook([&] { Hub::instance().appendLog(key, text); });
    }
    void placeholder(const QString& text)
    {
        hook([&] {
            if (hooks.placeholder)
                hooks.placeholder(text);
        });
    }
    // The state last: whoever sees the error finds its log line and picture.
    void report(const QString& text)
    {
        log(text);
        placeholder(text);
        const std::string error = text.toStdString();
        update([&](Status& s) { s.state = "error", s.error = error; }, true);
    }
    // Takes shared->mutex, so it must not be called with that lock held.
    bool stopping() const
    {
        std::lock_guard lock(shared->mutex);
        return shared->stop;
    }

    void loop();
    bool startProcess(const QString& python);
    bool loadScript(const QString& path, std::uint64_t generation);
    bool configure();
    void frame();
    void fail(const QString& message, bool restart);
    // After an overlong line a message about a missing answer would mislead, so the plain one is
    // used.
    void failRead(const QString& message) { fail(overlong ? kStopped : message, true); }
    void stop();
    bool send(const Json& message);
    bool readMessage(Json& out, int timeoutMs);
    bool readUntil(const char* kind, Json& out, int timeoutMs);
    void drainStderr();
    void closeSharedMemory();
    void purgeOldFiles();
    bool running() const { return process && process->state() == QProcess::Running; }
};

Worker::Worker(std::string key, std::shared_ptr<Shared> shared, WorkerHooks hooks, WorkerTimes times)
    : d(std::make_unique<Impl>())
{
    d->key = std::move(key);
    d->shared = std::move(shared);
    d->hooks = std::move(hooks);
    d->times = times;
}

// Joins the thread, which holds a bare pointer to Impl, before Impl is freed.
Worker::~Worker() { stop(); }

void Worker::start()
{
    if (d->thread)
        return;
    // A write to a child that has gone must fail, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    d->thread.reset(QThread::create([impl = d.get()] { impl->loop(); }));
    d->thread->setObjectName(QStringLiteral("custom ") + q(d->key));
    d->thread->start();
}

void Worker::requestRestart()
{
    // A worker in the middle of a frame sees the flag on its next turn.
    d->restartRequested = true;
    d->shared->wake.notify_all();
}

// Cuts the worker off without joining it. Taking hookMutex waits for a hook in progress, and the
// stop flag lets the loop end by itself; the join is left to stop, so a slow child does not hold
// up the caller here.
void Worker::release()
{
    {
        std::lock_guard lock(d->hookMutex);
        d->released = true;
    }
    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->stop = true;
    }
    d->shared->wake.notify_all();
}

// Waits for the thread and so must not be called from it. Hooks can still run until the wait is
// over, unless release came first.
void Worker::stop()
{
    if (!d->thread)
        return;
    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->stop = true;
    }
    d->shared->wake.notify_all();
    d->thread->wait();
    d->thread.reset();
}

int Worker::underruns() const { return d->underruns; }
int Worker::outputGaps() const { return d->outputGaps; }
qint64 Worker::childPid() const { return d->childPid; }

// Works from one snapshot per turn and in a fixed order: child, script, config, frame. A step that
// does not succeed leaves its generation or flag unset, or restartAt in the future, and that is
// what makes a later turn try it again or leave it alone.
void Worker::Impl::loop()
{
    setThreadQos(ThreadWorker);
    startTime = statsStart = now();
    double lastCheck = 0;
    for (;;) {
        QString path;
        QString python;
        std::uint64_t scriptGeneration = 0;
        std::uint64_t configGeneration = 0;
        bool gateOpen = false;
        bool due = false;
        {
            std::unique_lock lock(shared->mutex);
            // A frame requested during the last turn is served without sleeping. The wait has a
            // time limit because some work comes with no wake-up: a restart falling due, a changed
            // script file, a child that has ended.
            if (!shared->stop && !shared->frameDue)
                shared->wake.wait_for(lock, std::chrono::milliseconds(times.idleWaitMs));
            if (shared->stop) {
                // Unlocked first, because ending a child can take seconds and writes to the log,
                // which takes hookMutex.
                lock.unlock();
                stop();
                return;
            }
            path = shared->scriptPath;
            python = shared->python;
            scriptGeneration = shared->scriptGeneration;
            configGeneration = shared->configGeneration;
            // Closed from the end of a load until apply has taken up what the script declared; a
            // config sent in between would still carry the old ports.
            gateOpen = shared->loadsDone == shared->loadsAcknowledged;
            due = shared->frameDue;
            // The request is used up even when this turn only loads or restarts, so no old frame
            // is left waiting afterwards.
            shared->frameDue = false;
        }
        if (restartRequested.exchange(false))
            stop();
        // A failed start has set restartAt, so the turns until then end here and the wait above
        // paces them.
        if (!process) {
            if (now() < restartAt || !startProcess(python))
                continue;
        }
        // Without an event loop the child's exit is noticed only by a wait.
        process->waitForFinished(0);
        if (!running()) {
            // Read before the report, so the log shows the child's last words ahead of the message
            // that points to them.
            drainStderr();
            const QString text = QStringLiteral("Python stopped (see the log).");
            report(text);
            stop();
            // Set after stop, so the delay counts from the end of the old child.
            restartAt = now() + times.restartSeconds;
            continue;
        }
        if (now() - lastCheck > times.scriptCheckSeconds) {
            lastCheck = now();
            // Needless while a load is due anyway.
            if (scriptGeneration == loadedGeneration && !path.isEmpty()) {
                const QDateTime modified = QFileInfo(path).lastModified();
                // A file that is missing for a moment, as while it is being replaced, has no valid
                // time and counts as unchanged; a later check sees the new one.
                if (modified.isValid() && modified != scriptTime) {
                    log(QStringLiteral("Script changed, reloading"));
                    // Makes the comparison below fail, so the script is loaded again in the same
                    // child on this very turn.
                    loadedGeneration = 0;
                }
            }
            drainStderr();
        }
        if (scriptGeneration != loadedGeneration) {
            loadScript(path, scriptGeneration);
        } else if (loaded && gateOpen) {
            if (configured && configGeneration == configuredGeneration) {
                if (due)
                    frame();
            } else if (configure()) {
                // Samples are counted anew from here, after the pause for loading and configuring.
                sampleClock.restart();
                if (due)
                    frame();
            }
        }
    }
}

// True only once the child has sent a good greeting. Each way to fail sets restartAt, and process
// is null again afterwards, which loop relies on to try once more.
bool Worker::Impl::startProcess(const QString& python)
{
    if (python.isEmpty()) {
        report(kNoPython);
        restartAt = now() + times.restartSeconds;
        return false;
    }
    const QString host = hooks.hostScript.isEmpty() ? hostScriptPath() : hooks.hostScript;
    if (!QFileInfo(host).isFile()) {
        fail(QStringLiteral("Missing file: ") + host, false);
        restartAt = now() + times.restartSeconds;
        return false;
    }
    process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Python is to write its pipes at once and in UTF-8, and to leave no bytecode files behind.
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    // Keeps what the script writes to stderr out of the message lines on stdout.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The child leads a session and group of its own, so that what its
    // script starts ends with it; and it ends with this thread, which
    // outlives it on every clean path.
    process->setChildProcessModifier([] { leadOwnGroup(); });
    process->start(python, {QStringLiteral("-u"), host}, QIODevice::ReadWrite);
    if (!process->waitForStarted(times.startMs)) {
        // Copied before reset destroys the object that holds it.
        const QString error = process->errorString();
        process.reset();
        fail(QStringLiteral("Cannot start Python (%1): %2").arg(python, error), false);
        restartAt = now() + times.restartSeconds;
        return false;
    }
    // Kept apart from QProcess, whose processId is 0 once the child has ended, while stop still
    // needs the number to end the group.
    childPid = process->processId();
    countWhileRunning(*process);
    Json first;
    if (!readMessage(first, times.greetingMs)) {
        if (overlong)
            fail(kStopped, true);
        else
            fail(QStringLiteral("Python (%1) did not start the Kavren host.").arg(python), true);
        return false;
    }
    const Greeting greeting = readGreeting(first);
    if (greeting.fatal) {
        QString message = q(greeting.error);
        if (greeting.numpyMissing)
            message += kNumpyHint;
        fail(message, true);
        // Written over the shorter or longer delay that fail has just set.
        restartAt = now() + times.fatalRestartSeconds;
        return false;
    }
    const std::string versions = greeting.python + ", numpy " + greeting.numpy;
    update([&](Status& s) { s.python = versions, s.state = "starting"; }, true);
    log(QStringLiteral("Python %1 (%2)").arg(q(greeting.python), python));
    return true;
}

// loadedGeneration is recorded for a missing file and for a script with an error too, so these are
// not tried again on each turn but only after a new path, a reload or a changed file. When the
// child dies or stays silent, stop sets it back to 0 and the next child repeats the load.
bool Worker::Impl::loadScript(const QString& path, std::uint64_t generation)
{
    scriptPath = path;
    loaded = configured = false;
    lastError.clear();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        loadedGeneration = generation;
        // The null time differs from any valid one, so a script that turns up at this path later
        // is loaded by the periodic check.
        scriptTime = QDateTime();
        const std::string error = path.isEmpty() ? "No script chosen" : "Script not found: " + path.toStdString();
        update(
            [&](Status& s) {
                s.ports.clear();
                s.controls.clear();
                s.state = "error";
                s.error = error;
            },
            true);
        placeholder(path.isEmpty() ? QStringLiteral("No script chosen.\nInput Settings > Custom > Script")
                                   : QStringLiteral("Script not found:\n") + path);
        return false;
    }
    // Taken before the load is sent, so a file saved while Python reads it counts as changed
    // afterwards.
    scriptTime = QFileInfo(path).lastModified();
    if (!send(Json{{"t", "load"}, {"script", path.toStdString()}})) {
        fail(kStopped, true);
        return false;
    }
    Json ready;
    // A script whose import hangs says so after a while; the wait for it
    // goes on to its end all the same.
    const int noticeMs = std::min(times.loadNoticeMs, times.loadMs);
    bool gotReady = readUntil("ready", ready, noticeMs);
    if (!gotReady && noticeMs < times.loadMs && running() && !stopping() && !overlong) {
        const QString notice =
            QStringLiteral("The script did not start within %1 seconds: %2").arg(noticeMs / 1000.0).arg(path);
        report(notice);
        gotReady = readUntil("ready", ready, times.loadMs - noticeMs);
    }
    if (!gotReady) {
        failRead(QStringLiteral("The script did not finish loading (60 s): ") + path);
        return false;
    }
    loadedGeneration = generation;
    Ready declared = readReady(ready);
    std::vector<PortDef> ports = std::move(declared.ports);
    std::vector<ControlDef> controls = std::move(declared.controls);
    const std::string err = declared.error;
    {
        std::lock_guard lock(shared->mutex);
        // Raised before the Hub hears of the load. This shuts the gate first, and the apply that
        // the new revision sets off then acknowledges this very load.
        ++shared->loadsDone;
    }
    // An error of the load itself goes before the notice. With only the notice, the status reads
    // "error" although the script is loaded and its frames run.
    pendingError = err.empty() && !restartNotice.empty() ? restartNotice : std::string();
    update(
        [&](Status& s) {
            s.ports = ports;
            s.controls = controls;
            s.state = err.empty() && pendingError.empty() ? "running" : "error";
            s.error = err.empty() ? pendingError : err;
        },
        true);
    if (!err.empty()) {
        log(q(err));
        placeholder(q(err));
        return false;
    }
    log(QStringLiteral("Loaded ") + path);
    loaded = true;
    lastError.clear();
    return true;
}

// Copies the settings in one go, makes a new shared-memory file for them and waits until the child
// confirms. The generation copied along is the one recorded at the end, so a change made in the
// meantime leaves the numbers unequal and brings another config.
bool Worker::Impl::configure()
{
    int w = 0;
    int h = 0;
    double fps = 0;
    std::uint64_t generation = 0;
    std::uint64_t valuesRevision = 0;
    Json controls;
    Json values;
    std::vector<std::string> videoPorts;
    std::vector<std::string> audioPorts;
    {
        std::lock_guard lock(shared->mutex);
        w = shared->width;
        h = shared->height;
        fps = shared->fps;
        generation = shared->configGeneration;
        controls = shared->controls.is_array() ? shared->controls : Json::array();
        values = shared->values.is_object() ? shared->values : Json::object();
        valuesRevision = shared->valuesRevision;
        for (const VideoFeed& feed : shared->videoFeeds)
            videoPorts.push_back(feed.name);
        for (const AudioFeed& feed : shared->audioFeeds)
            audioPorts.push_back(feed.name);
    }
    closeSharedMemory();
    // The fresh serial gives the file a new name, so a leftover of the old one is not in its way.
    const QString path = shmFilePath(key, nextShmSerial());
    const std::optional<ShmLayout> planned = computeLayout(w, h, videoPorts, audioPorts);
    QString error;
    if (!planned || !shm.create(path, planned->size, error)) {
        fail(QStringLiteral("Cannot create shared memory: ") + path, true);
        return false;
    }
    layout = *planned;
    Json video = Json::array();
    for (const std::string& name : videoPorts)
        video.push_back({{"name", name}, {"off", layout.video[name]}});
    Json audio = Json::array();
    for (const std::string& name : audioPorts)
        audio.push_back({{"name", name}, {"off", layout.audio[name]}});
    // The offsets count bytes from the start of the file, and frame uses the same layout on this
    // side.
    const Json config{{"t", "config"}, {"shm", path.toStdString()},
                      {"size", layout.size}, {"w", w},
                      {"h", h},                {"fps", fps},
                      {"amax", kAudioSlotFrames}, {"video", video},
                      {"audio", audio},        {"out", layout.out},
                      {"aout", layout.aout},   {"controls", controls},
                      {"values", values}};
    if (!send(config)) {
        fail(kStopped, true);
        return false;
    }
    Json answer;
    if (!readUntil("configured", answer, times.configMs)) {
        failRead(QStringLiteral("Python does not answer."));
        return false;
    }
    if (const std::optional<std::string> error = messageError(answer)) {
        fail(q(*error), true);
        return false;
    }
    // The child has answered for the new file by now, so an old one that could not be removed
    // earlier gets another try.
    purgeOldFiles();
    configuredGeneration = generation;
    width = w;
    height = h;
    // The config carried these values, so frame sends them again only after a further change.
    sentValuesRevision = valuesRevision;
    configured = true;
    update([&](Status& s) { s.width = w, s.height = h; }, false);
    return true;
}

// One round trip: the inputs go into shared memory, the request goes out, and picture and sound
// are copied back after "done". The two sides take turns on the file, with the request and the
// answer as the handover. An error in the script is only reported; a lost or silent child is
// stopped and started again.
void Worker::Impl::frame()
{
    const double t0 = now();
    Json request{{"t", "frame"}, {"n", frameCount++}, {"time", t0 - startTime}};
    // Taken once, because the same number fills the input slots, goes into the request and is read
    // back from the output.
    const int samples = sampleClock.count(t0);
    // Looked at before the memory is touched, and again after the answer, since the child had the
    // file in between.
    if (!shm.intact()) {
        fail(kStopped, true);
        return;
    }
    const std::uint64_t picture = std::uint64_t(width) * std::uint64_t(height) * 4;
    {
        std::lock_guard lock(shared->mutex);
        // The feeds already follow the new size while the file is still laid out for the old one.
        if (shared->width != width || shared->height != height)
            return;  // the next turn configures the new size
        Json video = Json::object();
        for (VideoFeed& feed : shared->videoFeeds) {
            const auto at = layout.video.find(feed.name);
            // The size test keeps memcpy inside front, which is empty before its first picture:
            // 960 by 540 needs 2073600 bytes. A port that fails any of the tests is sent as 0, so
            // the script knows that the slot holds nothing new.
            const bool copy = at != layout.video.end() && feed.active && feed.hasPicture && feed.front.size() >= picture;
            if (copy)
                std::memcpy(shm.data() + at->second, feed.front.data(), picture);
            video[feed.name] = copy ? 1 : 0;
        }
        for (AudioFeed& feed : shared->audioFeeds) {
            const auto at = layout.audio.find(feed.name);
            if (at != layout.audio.end() &&
                fillAudioSlot(feed, samples, reinterpret_cast<float*>(shm.data() + at->second)))
                ++underruns;
        }
        request["video"] = std::move(video);
        if (!shared->events.empty()) {
            request["events"] = shared->events;
            // Cleared as soon as they are in the request, so a press reaches the script no more
            // than once.
            shared->events.clear();
        }
        if (shared->valuesRevision != sentValuesRevision) {
            request["values"] = shared->values;
            sentValuesRevision = shared->valuesRevision;
        }
        request["live"] = shared->live;
        request["preview"] = shared->preview;
    }
    request["samples"] = samples;
    if (!send(request)) {
        fail(kStopped, true);
        return;
    }
    Json done;
    if (!readUntil("done", done, times.frameMs)) {
        // A read cut short by the stop flag is no failure of the script; loop ends the child on
        // its next turn.
        if (!stopping()) {
            if (overlong)
                fail(kStopped, true);
            else if (running())
                fail(QStringLiteral("The script did not answer for 8 seconds; restarting it."), true);
            else
                fail(QStringLiteral("Python stopped while the script ran (see the log)."), true);
            restartNotice = kHungNotice;
        }
        return;
    }
    const Done answer = readDone(done);
    if (answer.error) {
        const std::string& text = *answer.error;
        // A script that fails in the same way on each frame is reported once, not thirty times a
        // second; a different text is reported again.
        if (text != lastError) {
            lastError = text;
            report(q(text));
        }
    } else {
        // The first good frame after an error or a restart sets the status back; the frames after
        // it leave the Hub alone.
        if (!lastError.empty() || !restartNotice.empty()) {
            lastError.clear();
            restartNotice.clear();
            update([](Status& s) { s.state = "running", s.error.clear(); }, true);
        }
        if (!shm.intact()) {
            fail(kStopped, true);
            return;
        }
        if (answer.video) {
            const bool premul = answer.premul;
            auto out = VideoFrame::allocate(premul ? RgbaPremul : Rgba, width, height);
            const std::uint8_t* from = shm.data() + layout.out;
            const std::size_t row = std::size_t(width) * 4;
            // Copied row by row, because the frame's stride may be wider than the packed rows of
            // width * 4 bytes in the file.
            for (int y = 0; y < height; ++y)
                std::memcpy(out->planes[0] + std::size_t(y) * std::size_t(out->strides[0]), from + row * std::size_t(y),
                            row);
            out->ptsUs = std::int64_t((now() - startTime) * 1e6);
            hook([&] {
                if (hooks.deliver)
                    hooks.deliver(std::move(out));
            });
            ++pictureCount;
        }
        if (answer.audio && !audioSeen) {
            // Never set back, so the input is marked as having sound only once in the worker's
            // life.
            audioSeen = true;
            update([](Status& s) { s.audio = true; }, false);
            hook([&] {
                if (hooks.markHasAudio)
                    hooks.markHasAudio();
            });
        }
        // From the first sound on, each answer without an error writes its samples, even one that
        // brings no sound, so the ring is fed without a break.
        if (audioSeen && samples > 0 && hooks.sound)
            hook([&] {
                if (outputSound.write(*hooks.sound, reinterpret_cast<const float*>(shm.data() + layout.aout), samples))
                    ++outputGaps;
            });
    }
    // Stands outside the branches above: values set by an answer that also reports an error are
    // applied too.
    if (answer.set && hooks.applySet)
        hook([&] { hooks.applySet(*answer.set); });
    msSum += answer.ms;
    ++doneCount;
    const double end = now();
    roundTripSum += (end - t0) * 1000.0;
    // doneCount was raised just above, so the divisions are defined. The times are averaged over
    // all answers, while fps counts pictures only: 30 answers with 25 pictures in one second give
    // 25.
    if (end - statsStart >= 1) {
        const double ms = msSum / doneCount;
        const double roundTrip = roundTripSum / doneCount;
        const double fps = pictureCount / (end - statsStart);
        update(
            [&](Status& s) {
                s.ms = ms;
                s.roundTripMs = roundTrip;
                s.fps = fps;
                s.underruns = underruns;
                s.outputGaps = outputGaps;
            },
            false);
        msSum = roundTripSum = 0;
        doneCount = pictureCount = 0;
        statsStart = end;
    }
}

// Reports before stopping, because the stop may take a while. Callers pass false when there is no
// child to end, and set restartAt themselves.
void Worker::Impl::fail(const QString& message, bool restart)
{
    report(message);
    if (restart) {
        stop();
        restartAt = now() + times.restartSeconds;
    }
}

// Asks the child to quit, gives it a short grace, then kills it with all it started, and forgets
// what was tied to it, so that the next child is loaded and configured from nothing. It also runs
// without a child and then only clears up. Belongs to the worker's thread.
void Worker::Impl::stop()
{
    if (process) {
        // What the script started, taken while the child still holds it:
        // once the child is gone its children belong to no one we know.
        const long long leader = childPid;
        const std::vector<ProcessMark> below = leader > 0 ? processesBelow(leader) : std::vector<ProcessMark>();
        if (running()) {
            process->write("{\"t\":\"quit\"}\n");
            process->waitForBytesWritten(200);
            // The end of its input reaches the child even if it never reads the quit message.
            process->closeWriteChannel();
            if (!process->waitForFinished(600)) {
                // What it started may hold its pipes open: all of it goes at once.
                if (leader > 0)
                    killGroup(leader, below);
                process->kill();
                process->waitForFinished(1500);
            }
        }
        // Needed after an orderly exit as well, since what the script started can outlive it.
        if (leader > 0)
            killGroup(leader, below);
        // Must come before process is destroyed; a last line without a newline is logged too.
        drainStderr();
        if (!stderrBuffer.isEmpty())
            log(QString::fromUtf8(stderrBuffer));
        stderrBuffer.clear();
        process.reset();
        childPid = 0;
    }
    closeSharedMemory();
    // Ten tries with 50 ms between them, at most 450 ms of sleep; paths still left after that are
    // given up.
    for (int round = 0; round < 10 && !pendingDeletes.isEmpty(); ++round) {
        if (round > 0)
            QThread::msleep(50);
        purgeOldFiles();
    }
    pendingDeletes.clear();
    loadedGeneration = configuredGeneration = 0;
    loaded = configured = false;
}

// True once the whole line has been written to the pipe, which does not mean that the child has
// read it.
bool Worker::Impl::send(const Json& message)
{
    if (!running())
        return false;
    const std::string text = dumpJson(message) + "\n";
    if (process->write(text.data(), qint64(text.size())) < qint64(text.size()))
        return false;
    while (process->bytesToWrite() > 0) {
        const qint64 before = process->bytesToWrite();
        // A timeout counts as failure only when nothing moved, so a slow reader that keeps taking
        // bytes gets writeMs again.
        if (!process->waitForBytesWritten(times.writeMs) && process->bytesToWrite() >= before)
            return false;
    }
    return true;
}

// Returns the next line that childMessage accepts and skips the others; the time limit covers them
// all. Buffered lines are taken before the child's state is looked at, so an answer sent just
// before its exit still counts.
bool Worker::Impl::readMessage(Json& out, int timeoutMs)
{
    overlong = false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        while (process->canReadLine()) {
            const QByteArray line = process->readLine();
            std::optional<Json> message = childMessage(std::string_view(line.constData(), std::size_t(line.size())));
            if (!message)
                continue;
            // Puts what the script wrote to stderr into the log before its answer is acted on.
            drainStderr();
            hook([&] {
                if (hooks.received)
                    hooks.received(*message);
            });
            out = std::move(*message);
            return true;
        }
        // Reached only when no complete line is waiting, so this is one unfinished line; without
        // the limit it could grow without end.
        if (process->bytesAvailable() > kMaxLineBytes) {
            overlong = true;
            return false;
        }
        drainStderr();
        if (!running())
            return false;
        const qint64 remaining = timeoutMs - timer.elapsed();
        if (remaining < 1 || stopping())
            return false;
        // Short slices let the loop notice the stop flag, an exit and new stderr text during a
        // long wait.
        process->waitForReadyRead(int(std::min<qint64>(remaining, 50)));
    }
}

// Drops messages of other kinds on the way. timeoutMs holds for each message, not for the whole
// search.
bool Worker::Impl::readUntil(const char* kind, Json& out, int timeoutMs)
{
    do {
        if (!readMessage(out, timeoutMs))
            return false;
    } while (messageKind(out) != kind);
    return true;
}

void Worker::Impl::drainStderr()
{
    if (!process)
        return;
    stderrBuffer += process->readAllStandardError();
    // Only complete lines are logged: of "ab\ncd", "ab" goes out and "cd" stays. Cutting at a
    // newline also never splits a UTF-8 character.
    const qsizetype lf = stderrBuffer.lastIndexOf('\n');
    if (lf >= 0) {
        log(QString::fromUtf8(stderrBuffer.left(lf)));
        stderrBuffer.remove(0, lf + 1);
    } else if (stderrBuffer.size() > kStderrChunk) {
        // Text without a newline is logged as it stands once it passes the limit, so the buffer
        // stays bounded.
        log(QString::fromUtf8(stderrBuffer));
        stderrBuffer.clear();
    }
}

void Worker::Impl::closeSharedMemory()
{
    // Noted before closing, for the case that the file remains and must be removed later.
    const QString path = shm.path();
    if (!shm.close() && !path.isEmpty())
        pendingDeletes << path;
    // The offsets mean nothing without their file.
    layout = {};
}

void Worker::Impl::purgeOldFiles()
{
    QStringList kept;
    // remove also fails for a file that is already gone; the second test lets such a path drop off
    // the list.
    for (const QString& path : pendingDeletes)
        if (!QFile::remove(path) && QFileInfo::exists(path))
            kept << path;
    pendingDeletes = kept;
}

}  // namespace kvn::custom
