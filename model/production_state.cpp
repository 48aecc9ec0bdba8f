#include "model/production_state.h"

#include "model/json_fields.h"

namespace kvn {

// Only the saved fields; the run-time ones start from their defaults.
KVN_RECORD(ProductionState, presetName, presetPath, inputs, preview, active, transitions, mergeOnTop, tbar,
           fadeToBlack, overlays, overlaySettings, audio, dynamic, playLists, selectedPlayList, ui,
           streamingDestinations, streamingProfile, dataSources, categoryNames, ext)

}  // namespace kvn
