/*
 * Polls the library on one thread and publishes each result as two parallel lists, the repaired
 * names and the library's own. sourceNames() starts that thread and copies the first list;
 * runtimeNameOf() leads from a shown name back to the second. Both take the mutex under which the
 * loop swaps the lists in, so they never see halves of two polls.
 */
#include "devices/netvideo/omt_discovery.h"

#include "devices/netvideo/omt_lib.h"
#include "devices/netvideo/network_inputs.h"
#include "model/utf8_text.h"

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
    // loadTried() is asked first, so that before any attempt loadLib() is not entered on the
    // caller's thread while the mutex is held.
    const bool missing = loadTried() && !loadLib();  // answers at once once tried
    if (!state.started && !missing) {
        // Set under the mutex, so two callers cannot both start a thread.
        state.started = true;
        state.thread = std::thread([] {
            if (const Lib* lib = loadLib())
                discoveryLoop(lib);
        });
    }
    return state.names;
}

std::string runtimeNameOf(const std::string& name)
{
    Discovery& state = discovery();
    std::lock_guard lock(state.mutex);
    // When two sources have the same repaired name, the first in the sorted list is taken.
    for (std::size_t i = 0; i < state.names.size() && i < state.runtimeNames.size(); ++i)
        if (state.names[i] == name)
            return state.runtimeNames[i];
    return name;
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
        std::vector<std::pair<std::string, std::string>> sources;  // repaired, as given
        for (int i = 0; found && i < count; ++i)
            if (found[i])
                sources.emplace_back(validUtf8(found[i]), found[i]);
        // Each pair moves as one, which keeps both lists in step. Names that differ only in case
        // stay in the order the library gave them.
        std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) {
            return QString::compare(QString::fromStdString(a.first), QString::fromStdString(b.first),
                                    Qt::CaseInsensitive) < 0;
        });
        std::vector<std::string> names, runtimeNames;
        for (auto& [name, given] : sources) {
            names.push_back(std::move(name));
            runtimeNames.push_back(std::move(given));
        }
        {
            std::lock_guard lock(state.mutex);
            state.names.swap(names);
            state.runtimeNames.swap(runtimeNames);
        }
        // Short steps let a stop during the wait take effect after about 100 ms instead of a full
        // second.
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
