#pragma once
// Which lamp pins of which serial port should be lit now: every input that
// names a port and a tally number is looked up in the settings' pin table
// (a preview pin and an active pin per tally number). A pin shared by
// several inputs or rows is lit when any of them lights it.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kvn {

struct ArduinoTally;
struct InputState;

using TallyPins = std::map<int, int>;                 // pin -> 1 lit, 0 dark
using TallyPorts = std::map<std::string, TallyPins>;  // by port name

// Ports of inputs without a port ("", "None"), without a tally number (0 or
// less) or with a number the table lacks are left out; a port whose row
// has no pins is present without pins. Where rows repeat a number, the
// last one counts. Preview lamps light only off programme.
TallyPorts wantedTallyPins(const std::vector<InputState>& inputs, const std::vector<ArduinoTally>& table,
                           const std::set<std::string>& programme, const std::set<std::string>& preview);

}  // namespace kvn
