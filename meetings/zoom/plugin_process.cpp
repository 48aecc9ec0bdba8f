// The plug-in process: started with a new pipe per start, stopped without
// waiting, and restarted after a loss while the meeting is wanted.
#include "meetings/zoom/zoom_service.h"

#include "app/log.h"
#include "meetings/zoom/plugin_lines.h"
#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/zipc.h"
#include "meetings/zoom/zoom_source.h"
#include "platform/helper_process.h"
#include "platform/runtime_folder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <map>
#include <unistd.h>

namespace kvn::zoom {

namespace {

// Always these 12 bytes.
constexpr char kQuitMessage[] = R"({"t":"quit"})";

QStringList simulatorWords()
{
    return qEnvironmentVariable("KVN_ZOOM_SIM_ARGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Everything the process has printed is taken at once: a line without its
// end no longer grows inside QProcess. `ended`: the process is gone, the
// rest is logged too.
void logPluginLines(QProcess& process, bool ended = false)
{
    static std::map<const QProcess*, PluginLines> output;  // GUI thread
    const auto [found, fresh] = output.try_emplace(&process);
    if (fresh)
        QObject::connect(&process, &QObject::destroyed, [key = &process] { output.erase(key); });
    QStringList lines = found->second.take(process.readAll());
    if (ended)
        lines += found->second.finish();
    for (const QString& line : lines)
        logInfo(QStringLiteral("Zoom plug-in: ") + line);
}

}  // namespace

void Service::startHelper()
{
    retryTimer_.stop();
    quit();
    refreshPlugin();
    const std::string path = pluginPath();
    if (path.empty()) {
        fail("Zoom Plugin for Kavren is not installed: Add Input ▸ Zoom ▸ Download and Install");
        return;
    }
    const bool simulate = simulationWanted(setup_);
    if (!simulate && probePending()) {
        startAfterProbe_ = true;  // the probe says soon whether it carries the SDK
        return;
    }
    if (!simulate && !hasSdk_) {
        fail("This Zoom plug-in has no Zoom SDK (only the simulated test meeting works)");
        return;
    }
    const std::uint64_t generation = ++generation_;
    const std::string channel = "kvnzoom-" + std::to_string(::getpid()) + "-" + std::to_string(generation);
    std::string error;
    std::shared_ptr<zipc::Pipe> pipe = zipc::Pipe::create(channel, &error, times_.stallMs);
    if (!pipe) {
        fail("Zoom plug-in IPC: " + error);
        return;
    }
    {
        std::lock_guard lock(pipeMutex_);
        pipe_ = pipe;
    }
    ready_ = authed_ = false;
    simulateMode_ = simulate;
    askedWidth_ = askedHeight_ = 0;  // the size the last meeting asked for is forgotten
    QStringList arguments{QStringLiteral("--ipc"), QString::fromStdString(channel)};
    if (simulate)
        arguments << QStringLiteral("--simulate") << simulatorWords();
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // The plug-in meets the pipe in the run-time folder this program uses,
    // which may be a fresh one (runtime_folder.h).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KVN_RUNTIME_DIR"), privateRuntimeFolder());
    process_->setProcessEnvironment(environment);
    connectProcess(*process_, generation);
    pluginState_ = "starting";
    ++revision_;
    process_->start(QString::fromStdString(path), arguments, QIODevice::ReadWrite);
    countWhileRunning(*process_);
    pipe->allowPeer(process_->processId());
    startReader(pipe);
    logInfo(QStringLiteral("Zoom: plug-in started%1 %2")
                .arg(simulate ? QStringLiteral(" (simulated meeting)") : QString(), QString::fromStdString(path)));
}

void Service::startReader(std::shared_ptr<zipc::Pipe> pipe)
{
    readerThread_ = std::thread(readerLoop, std::ref(*this), std::move(pipe), generation_, times_.acceptMs);
}

void Service::attachPipe(std::shared_ptr<zipc::Pipe> pipe, bool simulated)
{
    quit();
    ++generation_;
    {
        std::lock_guard lock(pipeMutex_);
        pipe_ = pipe;
    }
    ready_ = authed_ = false;
    simulateMode_ = simulated;
    attached_ = true;
    startReader(std::move(pipe));
}

// Every signal is queued and carries the generation: a stop of the
// service's own, or a start inside start(), never reenters it.
void Service::connectProcess(QProcess& process, std::uint64_t generation)
{
    connect(&process, &QProcess::readyReadStandardOutput, this, [&process] { logPluginLines(process); },
            Qt::QueuedConnection);
    connect(
        &process, &QProcess::finished, this,
        [this, generation](int code, QProcess::ExitStatus how) {
            if (generation != generation_)
                return;
            pluginFailed(QStringLiteral("the Zoom plug-in stopped (%1 %2)")
                             .arg(how == QProcess::CrashExit ? QStringLiteral("crash") : QStringLiteral("exit"))
                             .arg(code)
                             .toStdString());
        },
        Qt::QueuedConnection);
    connect(
        &process, &QProcess::errorOccurred, this,
        [this, generation](QProcess::ProcessError error) {
            if (generation == generation_ && error == QProcess::FailedToStart)
                pluginFailed("the Zoom plug-in did not start");
        },
        Qt::QueuedConnection);
}

void Service::quit()
{
    ++generation_;
    stopReturnFeed();
    std::shared_ptr<zipc::Pipe> pipe;
    {
        std::lock_guard lock(pipeMutex_);
        pipe.swap(pipe_);
    }
    if (pipe) {
        pipe->send(zipc::kJsonFrame, kQuitMessage, sizeof kQuitMessage - 1);
        pipe->finish();
    }
    auto retired = std::make_unique<Retired>();
    retired->pipe = std::move(pipe);
    retired->reader = std::move(readerThread_);
    if (process_) {
        process_->disconnect(this);
        retired->process = process_;
        process_ = nullptr;
    }
    if (retired->pipe || retired->process || retired->reader.joinable())
        retire(std::move(retired));
    forgetStreams();
    ready_ = authed_ = false;
    attached_ = false;
}

void Service::retire(std::unique_ptr<Retired> retired)
{
    QProcess* process = retired->process;
    if (!process || process->state() == QProcess::NotRunning) {
        endRetiredNow(*retired, false);
        return;
    }
    const int id = nextRetired_++;
    retired_[id] = std::move(retired);
    // Its output is still logged until it ends.
    connect(process, &QProcess::readyReadStandardOutput, this, [process] { logPluginLines(*process); });
    connect(process, &QProcess::finished, this, [this, id] { endRetired(id); }, Qt::QueuedConnection);
    QTimer::singleShot(times_.quitMs, this, [this, id] {
        const auto found = retired_.find(id);
        if (found == retired_.end())
            return;
        found->second->process->kill();  // it did not end within the grace time
        QTimer::singleShot(times_.killMs, this, [this, id] { endRetired(id); });
    });
}

void Service::endRetired(int id)
{
    const auto found = retired_.find(id);
    if (found == retired_.end())
        return;
    std::unique_ptr<Retired> retired = std::move(found->second);
    retired_.erase(found);
    endRetiredNow(*retired, false);
}

// The process has ended or was killed: the pipe closes, which ends the
// reader at once. Only at the program's end (`atExit`) does this wait for a
// process that still runs.
void Service::endRetiredNow(Retired& retired, bool atExit)
{
    if (atExit && retired.process && retired.process->state() != QProcess::NotRunning) {
        if (!retired.process->waitForFinished(times_.quitMs)) {
            retired.process->kill();
            retired.process->waitForFinished(times_.killMs);
        }
    }
    if (retired.pipe)
        retired.pipe->close();
    if (retired.reader.joinable())
        retired.reader.join();
    if (retired.process) {
        retired.process->disconnect(this);
        logPluginLines(*retired.process, true);
        retired.process->deleteLater();
        retired.process = nullptr;
    }
}

void Service::pluginFailed(const std::string& text)
{
    logWarning(QStringLiteral("Zoom: ") + QString::fromStdString(text));
    quit();
    participants_.clear();
    pluginState_ = "error: " + text;
    state_ = wanted_ ? "reconnecting" : "idle";
    if (!wanted_)
        error_ = text;
    stopReturnFeed();
    ++revision_;
    refreshInputs();
    if (wanted_) {
        ++retryCount_;
        retryTimer_.start(times_.retryMs(retryCount_));
    }
}

}  // namespace kvn::zoom
