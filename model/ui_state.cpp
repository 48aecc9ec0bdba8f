#include "model/ui_state.h"

#include "model/json_fields.h"

namespace kvn {

// closedInputs is run-time state, never saved.
KVN_RECORD(UiState, basic, locked, audioMixerVisible, audioMixerDetached, categoryFilter, search, waveform,
           safeArea, replayVisible, bottomTab)

}  // namespace kvn
