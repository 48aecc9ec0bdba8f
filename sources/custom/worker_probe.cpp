/*
 * Runs one Worker under a fixed key and reports the messages its hook collected, with the Hub's
 * status and log for that key. workerProbe replaces the single run that current() owns, and
 * report() reads it. The hook and report() share the messages and counts under the run's mutex;
 * the timer changes the worker's Shared under that object's own mutex.
 */
#include "sources/custom/worker_probe.h"

#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_shared.h"
#include "sources/custom/custom_worker.h"
#include "sources/custom/python_env.h"
#include "model/json.h"

#include <QTimer>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

const std::string kKey = "worker-probe";

struct ProbeRun {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<Worker> worker;
    QTimer timer;
    std::mutex mutex;
    Json received = Json::array();
    std::map<std::string, int> counts;

    ~ProbeRun()
    {
        // The timer stops first, so no tick follows. The worker must go before the members: they
        // are destroyed in reverse order, so the counts and messages would otherwise vanish while
        // its hook could still run.
        timer.stop();
        worker.reset();  // its hooks use the members above
    }
};

std::unique_ptr<ProbeRun>& current()
{
    static std::unique_ptr<ProbeRun> run;
    return run;
}

std::string report()
{
    ProbeRun* run = current().get();
    const Status s = Hub::instance().status(kKey);
    Json ports = Json::array();
    for (const PortDef& p : s.ports)
        ports.push_back({{"name", p.name}, {"kind", p.kind}});
    Json controls = Json::array();
    for (const ControlDef& c : s.controls)
        controls.push_back(controlToJson(c));
    Json log = Json::array();
    for (const QString& line : Hub::instance().log(kKey))
        log.push_back(line.toStdString());
    Json answer{{"status", {{"state", s.state}, {"error", s.error}, {"python", s.python}, {"ports", ports},
                            {"controls", controls}}},
                {"log", log}};
    // Without a run, before the first start or after "stop", "received" and "counts" are left out.
    if (run) {
        std::lock_guard lock(run->mutex);
        answer["received"] = run->received;
        answer["counts"] = run->counts;
    }
    return dumpJson(answer);
}

}  // namespace

std::string workerProbe(const std::string& arg)
{
    const Json request = tryParseJson(arg);
    if (arg == "stop" || request.is_object()) {
        // The old run ends before its key is forgotten, since the next run uses the same key.
        current().reset();
        Hub::instance().forget(kKey);
    }
    // "stop" comes through here too, so its answer is a report without a run.
    if (!request.is_object())
        return report();
    auto run = std::make_unique<ProbeRun>();
    // The hook and the timer keep this pointer. It stays valid when the owner moves into
    // current(), because the object itself does not move.
    ProbeRun* r = run.get();
    r->shared->scriptPath = QString::fromStdString(request.value("script", ""));
    r->shared->python = QString::fromStdString(request.value("python", pythonExecutable().toStdString()));
    WorkerHooks hooks;
    hooks.received = [r](const Json& message) {
        std::lock_guard lock(r->mutex);
        // Counting goes on after the 50 kept messages; one without "t" counts under the empty
        // name.
        ++r->counts[message.value("t", "")];
        if (r->received.size() < 50)
            r->received.push_back(message);
    };
    r->worker = std::make_unique<Worker>(kKey, r->shared, std::move(hooks));
    // What an input's engine ticks do: a frame due, the settings applied.
    QObject::connect(&r->timer, &QTimer::timeout, [r] {
        {
            // The inner block frees the mutex before the notify, so the woken thread need not wait
            // for it.
            std::lock_guard lock(r->shared->mutex);
            r->shared->frameDue = true;
            r->shared->loadsAcknowledged = r->shared->loadsDone;
        }
        r->shared->wake.notify_all();
    });
    // 33 ms is about 30 ticks a second, delivered by the calling thread's event loop.
    r->timer.start(33);
    r->worker->start();
    current() = std::move(run);
    return "started";
}

}  // namespace kvn::custom
