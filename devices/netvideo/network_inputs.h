#pragma once
// What the NDI and OMT inputs share: pointing an input at a network source,
// and stopping a discovery's worker thread. GUI thread unless told.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace kvn {

class Store;

namespace netout {

// One structural patch: the input's deviceLabel becomes `sourceName`, and
// so does its title when that was empty, the old source name or
// `protocolTitle` ("NDI", "OMT"). An unknown key changes nothing.
void selectNetworkSource(Store& store, const std::string& inputKey, const std::string& sourceName,
                         const std::string& protocolTitle);

// Stops a worker started under `mutex` with its `started` flag: nothing
// when not started; else `started` is cleared, `stop` set, the thread
// joined (never from itself) and `stop` cleared again for a later start.
void stopWorker(std::mutex& mutex, bool& started, std::thread& thread, std::atomic<bool>& stop);

}  // namespace netout
}  // namespace kvn
