/*
 * Drives a Python child process through a small state machine. send() files a request under its id
 * and launches the process if needed; the line waits in queue_ until the child says "hello", and
 * later lines are written straight away. readOutput() cuts the output into lines, which onLine()
 * matches with pending_. fail(), stop() and abandon() end the process through dropProcess(), which
 * has to run before pending_ is emptied because it takes the requests' holds from there. Final
 * replies go out only after their request has left pending_, so a callback may send again.
 */
#include "replay/fly_worker.h"

#include "app/python_hooks.h"
#include "model/folders.h"
#include "model/store.h"
#include "platform/helper_process.h"
#include "model/qt_json.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <utility>

namespace kvn {

namespace {

// The two fixed lines, written as they stand.
constexpr char kWarmupLine[] = "{\"cmd\": \"warmup\"}\n";
constexpr char kQuitLine[] = "{\"cmd\": \"quit\"}\n";

constexpr int kStopWaitMs = 1500;  // a quitting worker's time before it is killed
constexpr int kKilledWaitMs = 200;  // a killed child is gone at once
// The gap between the two limits spares a copy on each append: 19900 characters plus 200 exceed
// 20000 and are cut to 12000, so the next 8000 fit without another cut.
constexpr qsizetype kLogLimit = 20000;  // beyond it the log keeps its newest 12000
constexpr qsizetype kLogKept = 12000;
constexpr qsizetype kTailChars = 600;
// A worker line is a small JSON object; output that runs on this long
// without a line feed is no protocol and ends the worker.
constexpr qsizetype kLineLimit = 1 << 20;

// Has the shape of an error the worker itself reports, so a `done` callback handles both alike.
QJsonObject errorReply(int id, const QString& message)
{
    return QJsonObject{{"event", "error"}, {"id", id}, {"message", message}};
}

// The last three lines of a text.
QString lastLines(const QString& text)
{
    // A text of two lines would start at -1; the max keeps it at 0 and returns the text whole.
    const QStringList lines = text.split('\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join('\n');
}

// The worker is let go without waiting on it (the GUI thread runs the frame
// clock): a process given `quitLine` has kStopWaitMs to end before it is
// killed, any other is killed now; its object goes once it has ended.
void retire(QProcess* process, const char* quitLine)
{
    // Cuts the slots start() connected: a late exit of this process must not reach fail() and take
    // down a successor.
    process->disconnect();
    // A process that is not running will emit no `finished`, so it is released here. deleteLater
    // is needed because this can run inside one of the process's own signals.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // QProcess reports a failed start through errorOccurred alone, without `finished`.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    if (!quitLine) {
        process->kill();
        return;
    }
    process->write(quitLine);
    process->closeWriteChannel();
    // The process is the timer's context, so a worker that quits in time takes the pending kill
    // with it.
    QTimer::singleShot(kStopWaitMs, process, &QProcess::kill);
}

}  // namespace

QStringList flyPackages()
{
    return {"numpy", "opencv-python-headless", "scipy", "moderngl", "torch", "torchvision", "transformers"};
}

FlyWorker& FlyWorker::instance()
{
    static FlyWorker* worker = new FlyWorker;  // lives until exit; its process goes with it
    return *worker;
}

FlyWorker::FlyWorker(QObject* parent) : QObject(parent) {}

FlyWorker::~FlyWorker()
{
    // The program's worker is never destroyed; a test's goes with its
    // processes, the retired ones too, killed and reaped.
    for (QProcess* process : findChildren<QProcess*>()) {
        // Retired processes still have this object as parent, so they are found too. Without the
        // disconnect, waitForFinished would emit `finished` into fail() while the worker is being
        // destroyed.
        process->disconnect();
        process->kill();
        process->waitForFinished(kKilledWaitMs);
    }
}

void FlyWorker::attach(const Store* store) { store_ = store; }

void FlyWorker::setScript(const QString& path) { script_ = path; }

QString FlyWorker::script() const
{
    return script_.isEmpty() ? resourcesFolder() + QStringLiteral("/freezefly/kvn_fly.py") : script_;
}

QString FlyWorker::pythonPath() const
{
    if (store_) {
        const nlohmann::json& fly = store_->settings.ext.object().value("freezefly", nlohmann::json::object());
        // The object test comes first because value() throws on any other JSON type. A chosen path
        // that is blank or names no file falls through to the custom inputs' interpreter.
        if (fly.is_object() && fly.value("python", nlohmann::json()).is_string()) {
            const QString chosen = QString::fromStdString(fly["python"].get<std::string>()).trimmed();
            if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
                return chosen;
        }
    }
    return customPythonExecutable();
}

QString FlyWorker::statusText() const
{
    switch (state_) {
    case State::Idle:
        return QStringLiteral("Not running (starts with the first fly-through or calibration)");
    case State::Starting:
        return QStringLiteral("Starting (loading the models)\u2026");
    case State::Ready:
        return device_.isEmpty() ? QStringLiteral("Ready") : QStringLiteral("Ready (%1)").arg(device_);
    case State::Missing:
        return QStringLiteral("Python packages missing: ") + missing_.join(' ');
    case State::Failed:
        return QStringLiteral("Not working: ") + error_;
    }
    return {};
}

void FlyWorker::start()
{
    // Also holds after "missing": that process stays in process_ even once it has ended, until
    // send() or another path drops it.
    if (process_)
        return;
    const QString python = pythonPath();
    const QString path = script();
    if (python.isEmpty()) {
        fail(QStringLiteral("no Python found (Replay \u25b8 Fly-throughs \u25b8 Install)"));
        return;
    }
    if (!QFileInfo::exists(path)) {
        fail(QStringLiteral("worker script not found: ") + path);
        return;
    }
    process_ = new QProcess(this);
    // What belonged to the previous process is reset; half a line left in stdoutBuffer_ would
    // otherwise be glued to the new worker's first line.
    helloReceived_ = false;
    stdoutBuffer_.clear();
    log_.clear();
    missing_.clear();
    error_.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PYTHONUNBUFFERED", "1");
    environment.insert("HF_HUB_DISABLE_TELEMETRY", "1");
    environment.insert("TOKENIZERS_PARALLELISM", "false");
    process_->setProcessEnvironment(environment);
    connect(process_, &QProcess::readyReadStandardOutput, this, &FlyWorker::readOutput);
    connect(process_, &QProcess::readyReadStandardError, this, &FlyWorker::readErrors);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // The error string is read while building the argument, before fail() clears process_.
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("cannot start Python: ") + (process_ ? process_->errorString() : QString()));
    });
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus) {
        // A worker that reported missing packages may exit by itself; the Missing state and its
        // package list are to outlast that.
        if (state_ == State::Missing)
            return;
        // Fetches what is left on standard error first, since the reason for the exit usually
        // stands in its last lines.
        readErrors();
        const QString tail = log_.right(kTailChars).trimmed();
        fail(QStringLiteral("the worker stopped (exit %1)%2")
                 .arg(exitCode)
                 .arg(tail.isEmpty() ? QString() : QStringLiteral(": ") + lastLines(tail)));
    });
    state_ = State::Starting;
    Q_EMIT stateChanged();
    // Placed in front so that the models start loading before any request that is queued behind
    // it.
    queue_.insert(queue_.begin(), QByteArray(kWarmupLine));
    process_->start(python, {QStringLiteral("-u"), path}, QIODevice::ReadWrite);
    countWhileRunning(*process_);
}

int FlyWorker::send(QJsonObject command, Reply done, Reply progress, std::shared_ptr<const void> held)
{
    // Missing and Failed are not final: the next request clears them and tries a fresh launch, for
    // instance after the packages were installed.
    if (state_ == State::Missing || state_ == State::Failed) {
        if (process_)
            stop();
        state_ = State::Idle;
    }
    if (!process_)
        start();
    // Ids start at 1, which leaves 0 to mean "no id" in onLine().
    const int id = nextId_++;
    command["id"] = id;
    // The launch failed inside start(), before this request was in pending_, so fail() could not
    // answer it. `done` therefore runs before the caller has the id.
    if (state_ == State::Failed) {
        if (done)
            done(errorReply(id, error_));
        return id;
    }
    pending_[id] = {std::move(done), std::move(progress), std::move(held)};
    // Compact JSON escapes line feeds inside strings, so a command always takes exactly one line.
    const QByteArray line = QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n';
    if (helloReceived_ && process_)
        write(line);
    else
        queue_.push_back(line);
    return id;
}

void FlyWorker::write(const QByteArray& line)
{
    if (process_)
        process_->write(line);
}

void FlyWorker::readOutput()
{
    if (!process_)
        return;
    stdoutBuffer_.append(process_->readAllStandardOutput());
    // One read may bring several lines or part of one: after `{"a":1}`, a line feed and `{"b"`,
    // the first is handled and `{"b"` waits for the rest.
    for (qsizetype end = stdoutBuffer_.indexOf('\n'); end >= 0; end = stdoutBuffer_.indexOf('\n')) {
        const QByteArray line = stdoutBuffer_.left(end).trimmed();
        // Removed before onLine() runs, because a callback may restart the worker and so clear the
        // buffer.
        stdoutBuffer_.remove(0, end + 1);
        if (!line.isEmpty())
            onLine(line);
        if (!process_)
            return;  // the line ended the worker
    }
    // Measures only the unfinished remainder, here 1048576 bytes at most.
    if (stdoutBuffer_.size() > kLineLimit)
        fail(QStringLiteral("the worker sent a line of more than %1 bytes").arg(kLineLimit));
}

void FlyWorker::readErrors()
{
    if (process_)
        appendLog(QString::fromUtf8(process_->readAllStandardError()));
}

void FlyWorker::appendLog(const QString& text)
{
    log_ += text;
    if (log_.size() > kLogLimit)
        log_ = log_.right(kLogKept);
}

void FlyWorker::onLine(const QByteArray& line)
{
    const QJsonDocument document = readQtJson(line);
    // Plain prints, such as those of a Python library, go to the log and do not end the worker.
    if (!document.isObject()) {
        appendLog(QString::fromUtf8(line) + '\n');
        return;
    }
    const QJsonObject reply = document.object();
    const QString event = reply.value("event").toString();
    // From here commands are passed on, though the state stays Starting until "ready".
    if (event == "hello") {
        helloReceived_ = true;
        for (const QByteArray& queued : queue_)
            write(queued);
        queue_.clear();
        return;
    }
    if (event == "ready") {
        state_ = State::Ready;
        device_ = reply.value("device").toString();
        Q_EMIT stateChanged();
        return;
    }
    if (event == "missing") {
        missing_.clear();
        for (const QJsonValue& name : reply.value("packages").toArray())
            if (name.isString())
                missing_.push_back(name.toString());
        // Set before answerAll(), as statusText() builds the message from the state and missing_.
        state_ = State::Missing;
        answerAll(statusText());
        Q_EMIT stateChanged();
        return;
    }
    const int id = reply.value("id").toInt(0);
    // A reply without an id, or for a request already answered, is ignored.
    const auto it = pending_.find(id);
    if (id == 0 || it == pending_.end())
        return;
    if (event == "progress") {
        if (it->second.progress)
            it->second.progress(reply);
        return;
    }
    // Anything but "progress" is final. The request is moved out and erased first, since `done`
    // may change pending_ through send() or stop(); its hold is released when this local goes,
    // after `done` has returned.
    const Pending request = std::move(it->second);
    pending_.erase(it);
    if (event == "error")
        appendLog(reply.value("trace").toString() + '\n');
    if (request.done)
        request.done(reply);
}

void FlyWorker::answerAll(const QString& message)
{
    std::map<int, Pending> taken;
    // The swap lets a callback send a new request without it being answered by this loop.
    taken.swap(pending_);
    for (auto& [id, request] : taken)
        if (request.done)
            request.done(errorReply(id, message));
}

void FlyWorker::dropProcess(const char* quitLine)
{
    if (!process_)
        return;
    // process_ is null before anything else happens, so the slot is free for a new launch while
    // the old process is still ending.
    QProcess* process = std::exchange(process_, nullptr);
    retire(process, quitLine);
    // Only the holds leave pending_; the callbacks stay there for the caller to answer or drop.
    std::vector<std::shared_ptr<const void>> held;
    for (auto& [id, request] : pending_)
        if (request.held)
            held.push_back(std::move(request.held));
    // The holds go with the slot once the process object does (it ended).
    if (!held.empty())
        QObject::connect(process, &QObject::destroyed, [held = std::move(held)] {});
}

void FlyWorker::fail(const QString& text)
{
    error_ = text;
    state_ = State::Failed;
    dropProcess();
    std::map<int, Pending> taken;
    taken.swap(pending_);
    // Cleared before the callbacks run: one that sends again relaunches the worker, and its new
    // lines must stay queued.
    queue_.clear();
    for (auto& [id, request] : taken)
        if (request.done)
            request.done(errorReply(id, text));
    Q_EMIT stateChanged();
}

void FlyWorker::stop()
{
    if (!process_)
        return;
    dropProcess(kQuitLine);
    answerAll(QStringLiteral("worker stopped"));
    queue_.clear();
    state_ = State::Idle;
    Q_EMIT stateChanged();
}

void FlyWorker::abandon()
{
    const bool running = process_ != nullptr;
    // With no quit line the process is killed at once. The callbacks are then destroyed uncalled,
    // and no stateChanged is emitted.
    dropProcess();
    pending_.clear();
    queue_.clear();
    if (running)
        state_ = State::Idle;
}

}  // namespace kvn
