#pragma once
// The harness's hook "custom.worker": one worker outside any input, on a
// script the test names, paced by a timer of its own. GUI thread.
#include <string>

namespace kvn::custom {

// {"script": path, "python": interpreter} starts a new run (the chosen
// interpreter when "python" is missing); "stop" ends it; any other text
// answers what the run saw: {"received": [first 50 messages], "counts":
// {t: n}, "status": {...}, "log": [...]}.
std::string workerProbe(const std::string& arg);

}  // namespace kvn::custom
