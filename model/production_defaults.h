#pragma once
// The show a new production starts from, and the defaults of its entries.
#include "model/production_state.h"
#include "model/transition_records.h"

namespace kvn {

// Two placeholder Blank inputs (1 on air, 2 on preview), the four transition
// buttons, sixteen overlay settings, the master and bus chains and five
// stream slots; everything else at the record defaults.
ProductionState defaultProductionState();

// Overlay settings entry `index` (0-15): "Fade" for the overlay channels,
// "Cut" for the stingers (8-15).
TransitionSlot overlaySettingsFor(int index);

}  // namespace kvn
