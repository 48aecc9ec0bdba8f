/*
 * Finds the plug-in's executable and learns its versions from a short run on a worker thread. A
 * question about the capabilities compares the current path with the cached one and starts a probe
 * when they differ. The worker queues its answer back to the GUI thread, which stores it, calls
 * those waiting and then the listener. One probe runs at a time, and the state they share sits in
 * one static object.
 */
#include "meetings/zoom/plugin_probe.h"

#include "model/folders.h"
#include "model/json.h"
#include "platform/helper_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace kvn::zoom {

namespace {

constexpr const char* kExecutable = "kvnzoom.exe";
constexpr int kPollMs = 50;
constexpr int kKillWaitMs = 1000;

// The cache and the one probe worker. GUI thread, except `stop`, which the
// worker reads.
struct Probe {
    bool known = false;  // `caps` belongs to `path`
    std::string path;
    PluginCaps caps;
    bool running = false;
    std::string runningPath;
    std::thread worker;
    std::atomic<bool> stop{false};
    std::vector<std::function<void(const PluginCaps&)>> waiting;
    std::function<void()> listener;
    int timeoutMs = 5000;

    // Destroying a std::thread that is still joinable ends the program, so the worker is stopped
    // and joined here.
    ~Probe()
    {
        stop.store(true);
        if (worker.joinable())
            worker.join();
    }
};

Probe& probe()
{
    static Probe state;
    return state;
}

// The worker: runs the plug-in with "--caps" and reads its one JSON object.
PluginCaps runProbe(const std::string& path, int timeoutMs, const std::atomic<bool>& stop)
{
    PluginCaps caps;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(path), {QStringLiteral("--caps")}, QIODevice::ReadOnly);
    countWhileRunning(process);
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    if (process.waitForStarted(timeoutMs)) {
        // Waits in steps of 50 ms so that `stop` is noticed soon. waitForFinished also returns
        // false for a process that had already ended, hence the look at its state.
        while (!stop.load() && clock.elapsed() < timeoutMs)
            if (process.waitForFinished(kPollMs) || process.state() == QProcess::NotRunning) {
                ended = true;
                break;
            }
    }
    if (!ended) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
        return caps;  // did not start, or did not end in time: not found
    }
    return probeAnswer(process.readAllStandardOutput());
}

void startProbe(const std::string& path);

// GUI thread: a probe ended.
void probed(const std::string& path, const PluginCaps& caps)
{
    Probe& p = probe();
    if (p.worker.joinable())
        p.worker.join();
    // Cleared before the path is checked: startProbe returns at once while `running` is set.
    p.running = false;
    const std::string now = pluginPath();
    // A result counts only for the path in force now. If the plug-in moved from A to B meanwhile,
    // A's answer is dropped, B is probed and the callbacks keep waiting; if it is gone, they get
    // an empty result.
    if (path == now) {
        p.known = true;
        p.path = path;
        p.caps = caps;
    } else if (!now.empty()) {
        startProbe(now);  // the plug-in moved while it was probed
        return;
    }
    std::vector<std::function<void(const PluginCaps&)>> waiting;
    // Swapped out first, so a callback may call whenProbed and add to the list without disturbing
    // this loop.
    waiting.swap(p.waiting);
    const PluginCaps current = p.known && p.path == now ? p.caps : PluginCaps{};
    for (auto& done : waiting)
        done(current);
    if (p.listener)
        p.listener();
}

void startProbe(const std::string& path)
{
    Probe& p = probe();
    if (p.running)
        return;  // the running one checks the path when it ends
    if (p.worker.joinable())
        p.worker.join();
    p.running = true;
    p.runningPath = path;
    p.stop.store(false);
    // Copied for the worker; a later setProbeTimeout takes effect with the next probe.
    const int timeoutMs = p.timeoutMs;
    p.worker = std::thread([path, timeoutMs] {
        const PluginCaps caps = runProbe(path, timeoutMs, probe().stop);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [path, caps] { probed(path, caps); }, Qt::QueuedConnection);
    });
}

QString cleanFile(const QString& folder)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(kExecutable));
}

}  // namespace

PluginCaps probeAnswer(const QByteArray& output)
{
    PluginCaps caps;
    caps.found = true;
    // Output that is no JSON object still counts as found, with empty versions. {"plugin": "1.2",
    // "sdk": 5} gives plugin "1.2" and an empty sdk.
    const nlohmann::json answer = kvn::tryParseJson(std::string_view(output.constData(), std::size_t(output.size())));
    if (answer.is_object()) {
        if (const auto v = answer.find("plugin"); v != answer.end() && v->is_string())
            caps.plugin = v->get<std::string>();
        if (const auto v = answer.find("sdk"); v != answer.end() && v->is_string())
            caps.sdk = v->get<std::string>();
    }
    return caps;
}

std::string pluginPath()
{
    const QString given = qEnvironmentVariable("KVN_ZOOM_PLUGIN");
    if (!given.isEmpty() && QFileInfo(given).isFile())
        return given.toStdString();
    const QString folders[] = {dataFolder() + QStringLiteral("/plugins/zoom"),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/zoom")};
    for (const QString& folder : folders)
        if (QFileInfo(cleanFile(folder)).isFile())
            return cleanFile(folder).toStdString();
    return {};
}

PluginCaps pluginCaps()
{
    Probe& p = probe();
    const std::string path = pluginPath();
    if (p.known && p.path == path)
        return p.caps;
    // No plug-in is a known answer as well: cached under the empty path, it lets probePending be
    // false without a run.
    if (path.empty()) {
        p.known = true;
        p.path.clear();
        p.caps = {};
        return p.caps;
    }
    startProbe(path);
    return {};
}

bool probePending()
{
    Probe& p = probe();
    return p.running || !(p.known && p.path == pluginPath());
}

void whenProbed(std::function<void(const PluginCaps&)> done)
{
    // Asked first because this starts the probe that the callback would wait for.
    const PluginCaps caps = pluginCaps();
    if (!probePending()) {
        done(caps);
        return;
    }
    probe().waiting.push_back(std::move(done));
}

void forgetPluginCaps()
{
    Probe& p = probe();
    p.known = false;
    p.path = "?";
    if (p.listener)
        p.listener();
}

void setProbeListener(std::function<void()> listener) { probe().listener = std::move(listener); }

void shutdownPluginProbe()
{
    Probe& p = probe();
    // Set before the join, which would otherwise last until the plug-in ends or times out. Waiting
    // callbacks are dropped uncalled.
    p.stop.store(true);
    if (p.worker.joinable())
        p.worker.join();
    p.running = false;
    p.waiting.clear();
}

void setProbeTimeout(int ms) { probe().timeoutMs = ms; }

}  // namespace kvn::zoom
