/*
 * Points an input at a source through a store patch, reads list positions and hosts out of text,
 * and ends worker threads.
 */
#include "devices/netvideo/network_inputs.h"

#include "model/input_state.h"
#include "model/store.h"

#include <cstdlib>

namespace kvn::netout {

void selectNetworkSource(Store& store, const std::string& inputKey, const std::string& sourceName,
                         const std::string& protocolTitle)
{
    store.patch(
        [&](ProductionState& state) {
            for (InputState& input : state.inputs) {
                if (input.key != inputKey)
                    continue;
                const std::string old = input.source.deviceLabel.value_or("");
                // A title that matches none of the three stays. The test needs the old label, so
                // it comes before the assignment below.
                if (input.title.empty() || input.title == old || input.title == protocolTitle)
                    input.title = sourceName;
                input.source.deviceLabel = sourceName;
                return;
            }
        },
        true);
}

std::optional<std::string> sourceAtPosition(const std::string& value, const std::vector<std::string>& names)
{
    // Not a number reads as 0; a number beyond the range saturates.
    const long long position = std::strtoll(value.c_str(), nullptr, 10);
    // "3" gives index 2, while "0", "-4" and "abc" give index 0. With an empty list even index 0
    // answers none.
    const std::size_t index = position < 2 ? 0 : std::size_t(position - 1);
    if (index >= names.size())
        return std::nullopt;
    return names[index];
}

std::string addressHost(const std::string& address) { return address.substr(0, address.find(':')); }

void stopWorker(std::mutex& mutex, bool& started, std::thread& thread, std::atomic<bool>& stop)
{
    std::thread worker;
    {
        std::lock_guard lock(mutex);
        if (!started)
            return;
        started = false;
        // Taken out under the mutex but joined after its release: a worker that locks the same
        // mutex to publish its results, as OMT discovery does, could otherwise never finish.
        worker.swap(thread);
    }
    stop.store(true);
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
    else if (worker.joinable())
        worker.detach();
    stop.store(false);
}

}  // namespace kvn::netout
