/*
 * A background thread keeps replacing a shared list of NDI sources, and the other functions copy
 * out of it under its mutex. sourceNames() sets the thread going, while urlOf() and
 * runtimeNameOf() just look through what was last stored, so before the first report they find
 * nothing. The loop builds each new list privately and locks only to swap it in.
 */
#include "devices/netvideo/ndi_discovery.h"

#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/network_inputs.h"
#include "model/utf8_text.h"

#include <QString>
#include <algorithm>

namespace kvn::ndi {

namespace {
// Also about how long the loop can take to notice that stop was set.
constexpr std::uint32_t kWaitMs = 500;
}

FinderState& finderState()
{
    static FinderState* state = new FinderState;  // its thread may still run at exit
    return *state;
}

std::vector<std::string> sourceNames()
{
    FinderState& state = finderState();
    std::vector<std::string> names;
    {
        std::lock_guard lock(state.mutex);
        // Tested and set under the mutex, so two first callers cannot start two threads.
        if (!state.started) {
            state.started = true;
            state.thread = std::thread([] {
                if (const Lib* lib = loadLib())
                    finderLoop(lib);
            });
        }
        names.reserve(state.sources.size());
        for (const FinderSource& source : state.sources)
            names.push_back(source.name);
    }
    // Sorts the local copy after the lock is released, so the text conversions never hold up the
    // finder. Being stable, it leaves names that differ only in case in the runtime's order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

void finderLoop(const Lib* lib)
{
    FinderState& state = finderState();
    const find_create_t settings{.show_local_sources = true, .p_groups = nullptr, .p_extra_ips = nullptr};
    const find_instance_t finder = lib->find_create_v2(&settings);
    if (!finder)
        return;  // started stays set: not tried again until stopFinder
    while (!state.stop.load()) {
        lib->find_wait_for_sources(finder, kWaitMs);
        std::uint32_t count = 0;
        const source_t* found = lib->find_get_current_sources(finder, &count);
        std::vector<FinderSource> sources;
        // A null answer counts as an empty list, whatever count says.
        sources.reserve(found ? count : 0);
        for (std::uint32_t i = 0; found && i < count; ++i) {
            // A std::string cannot be built from a null pointer, so a missing name or address
            // becomes empty text.
            const std::string name = found[i].p_ndi_name ? found[i].p_ndi_name : "";
            sources.push_back({validUtf8(name), found[i].p_url_address ? found[i].p_url_address : "", name});
        }
        // Declared after `sources`, the lock is released first, and the old list is freed outside
        // it.
        std::lock_guard lock(state.mutex);
        state.sources.swap(sources);
    }
    lib->find_destroy(finder);
}

void stopFinder()
{
    FinderState& state = finderState();
    netout::stopWorker(state.mutex, state.started, state.thread, state.stop);
}

std::string urlOf(const std::string& name)
{
    FinderState& state = finderState();
    std::lock_guard lock(state.mutex);
    for (const FinderSource& source : state.sources)
        if (source.name == name)
            return source.url;
    return {};
}

std::string runtimeNameOf(const std::string& name)
{
    FinderState& state = finderState();
    std::lock_guard lock(state.mutex);
    for (const FinderSource& source : state.sources)
        if (source.name == name)
            return source.runtimeName.empty() ? name : source.runtimeName;
    return name;
}

}  // namespace kvn::ndi
