#pragma once
// The fly-through worker's one-line status for the web API's state report,
// reached without including the replay. The replay module installs the
// provider from its init on the GUI thread.
#include <functional>
#include <string>

namespace kvn {

// The worker's status; until a provider is installed, the text of a worker
// that is not running.
std::string flyWorkerStatus();
void setFlyWorkerStatusProvider(std::function<std::string()> provider);

}  // namespace kvn
