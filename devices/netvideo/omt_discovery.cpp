#include "devices/netvideo/omt_discovery.h"

#include "devices/netvideo/omt_lib.h"
#include "devices/netvideo/network_inputs.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <chrono>

namespace kvn::omt {

namespace {
constexpr int kWaitSteps = 10;
constexpr auto kWaitStep = std::chrono::milliseconds(100);
std::atomic<bool> polling{false};
}  // namespace

Discovery& discovery()
{
    static Discovery* state = new Discovery;  // its thread may still run at exit
    return *state;
}

std::vector<std::string> sourceNames()
{
    Discovery& state = discovery();
    std::lock_guard lock(state.mutex);
    const bool missing = loadTried() && !loadLib();  // answers at once once tried
    if (!state.started && !missing) {
        state.started = true;
        state.thread = std::thread([] {
            if (const Lib* lib = loadLib())
                discoveryLoop(lib);
        });
    }
    return state.names;
}

bool discoveryRunning() { return polling.load(); }

void discoveryLoop(const Lib* lib)
{
    Discovery& state = discovery();
    polling.store(true);
    qInfo().noquote() << "omt: discovery started";
    while (!state.stop.load()) {
        int count = 0;
        char** found = lib->discovery_getaddresses(&count);
        std::vector<std::string> names;
        for (int i = 0; found && i < count; ++i)
            if (found[i])
                names.emplace_back(found[i]);
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) < 0;
        });
        {
            std::lock_guard lock(state.mutex);
            state.names.swap(names);
        }
        for (int step = 0; step < kWaitSteps && !state.stop.load(); ++step)
            std::this_thread::sleep_for(kWaitStep);
    }
    polling.store(false);
}

void stopDiscovery()
{
    Discovery& state = discovery();
    netout::stopWorker(state.mutex, state.started, state.thread, state.stop);
}

}  // namespace kvn::omt
