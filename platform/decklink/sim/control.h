#pragma once
// The simulated driver as tests and the simulator's own program drive it
// in-process: installing a rig (it then answers instead of the rig file
// KVN_DECKLINK_SIM names), taking it away, and the clock.
#include <cstdint>
#include <string>

namespace kvn::decklink::sim {

// Installs the rig for this process, replacing one; false with the fault
// (naming its JSON path) in `error`. `folder` is where relative file names start.
bool install(const std::string& rigJson, const std::string& folder, std::string* error);
bool installFile(const std::string& path, std::string* error);
// Takes the rig away: every port stops without a further callback and a
// hanging call returns. Gives the report of driver objects the program
// never released ("" when none).
std::string uninstall();
// Lets calls waiting in a hanging driver go on.
void releaseHangs();

// The driver's clock: real time, or standing still for in-process tests,
// moved by advanceUs (which returns once what fell due has been delivered).
void useManualClock(std::int64_t startUs = 0);
void useRealClock();
void advanceUs(std::int64_t us);
std::int64_t nowUs();

// Capture frames of a device the driver left out because the program held every buffer.
int droppedCaptureFrames(const std::string& deviceName);

}  // namespace kvn::decklink::sim
