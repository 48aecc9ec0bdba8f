#pragma once
// What the NDI and OMT inputs share: pointing an input at a network source,
// and stopping a discovery's worker thread. GUI thread unless told.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kvn {

class Store;

namespace netout {

// One structural patch: the input's deviceLabel becomes `sourceName`, and
// so does its title when that was empty, the old source name or
// `protocolTitle` ("NDI", "OMT"). An unknown key changes nothing.
void selectNetworkSource(Store& store, const std::string& inputKey, const std::string& sourceName,
                         const std::string& protocolTitle);

// The source a "SelectSourceByIndex" Value names in the sorted list of
// `names`: "1" the first, "2" the second; a Value that is no number, or
// below 2, the first; a number past the list (however large) none.
// Pure; any thread.
std::optional<std::string> sourceAtPosition(const std::string& value, const std::vector<std::string>& names);

// The host of a discovered source's address ("192.168.1.5:5961"): the text
// before its first ":". Pure; any thread.
std::string addressHost(const std::string& address);

// Stops a worker started under `mutex` with its `started` flag: nothing
// when not started; else `started` is cleared, `stop` set, the thread
// joined (never from itself) and `stop` cleared again for a later start.
void stopWorker(std::mutex& mutex, bool& started, std::thread& thread, std::atomic<bool>& stop);

}  // namespace netout
}  // namespace kvn
