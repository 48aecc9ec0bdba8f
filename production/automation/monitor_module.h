#pragma once
// What the "automation_watchdog" module publishes of the signal monitor:
// its three named functions and the Output monitor's banner. GUI thread.
#include <string>
#include <vector>

class QPainter;
class QRect;

namespace kvn {
struct FunctionRegistration;
}

namespace kvn::automation {

class Monitor;

// "SignalMonitorOn", "SignalMonitorOff", "SignalMonitorOnOff".
std::vector<FunctionRegistration> signalMonitorFunctions(Monitor& monitor);
// True for one of the three names (which then ran); parameters are ignored.
bool handleSignalMonitorFunction(Monitor& monitor, const std::string& name);
// The red strip with the problems' banner texts, on the Output monitor only.
void paintBanner(const Monitor& monitor, QPainter& painter, const QRect& r, bool isOutput);

}  // namespace kvn::automation
