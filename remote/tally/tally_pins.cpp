/*
 * Maps each input's programme or preview state to pin values through the settings table, merging
 * inputs that share a port. Pins that should be dark are listed as 0 too, so a full send can state
 * them.
 */
#include "remote/tally/tally_pins.h"

#include "model/input_state.h"
#include "model/settings_sections.h"

#include <algorithm>

namespace kvn {
namespace {

void light(TallyPins& pins, int pin, bool lit)
{
    if (pin <= 0)
        return;
    int& value = pins[pin];
    // Taking the maximum makes input order irrelevant: 1 then 0 on a shared pin stays 1.
    value = std::max(value, lit ? 1 : 0);
}

// Searches from the back; the pointer is into the table and lasts only as long as it.
const ArduinoTally* rowOf(const std::vector<ArduinoTally>& table, int tally)
{
    const auto last = std::find_if(table.rbegin(), table.rend(), [tally](const ArduinoTally& row) {
        return row.tally == tally;
    });
    return last == table.rend() ? nullptr : &*last;
}

}  // namespace

TallyPorts wantedTallyPins(const std::vector<InputState>& inputs, const std::vector<ArduinoTally>& table,
                           const std::set<std::string>& programme, const std::set<std::string>& preview)
{
    TallyPorts wanted;
    for (const InputState& input : inputs) {
        if (!input.comPort || input.comPort->empty() || *input.comPort == "None")
            continue;
        if (!input.tallyNumber || *input.tallyNumber <= 0)
            continue;
        const ArduinoTally* row = rowOf(table, *input.tallyNumber);
        if (!row)
            continue;
        const bool onAir = programme.contains(input.key);
        const bool inPreview = !onAir && preview.contains(input.key);
        // Creates the port's entry even if both pins are 0 or less.
        TallyPins& pins = wanted[*input.comPort];
        light(pins, row->preview, inPreview);
        light(pins, row->active, onAir);
    }
    return wanted;
}

}  // namespace kvn
