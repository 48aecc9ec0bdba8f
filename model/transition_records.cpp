#include "model/transition_records.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(TransitionSetting, effect, duration)
KVN_RECORD(OverlayState, input, lastInput, phase, progress)
KVN_RECORD(TransitionSlot, type, effect, effectDuration, duration, durationFrames, stingerInput,
           stingerCutPoint, stingerFrames, displayUnderneath, alpha, pip, border, stingerMatte, matteChannel,
           matteInvert, matteOver, stingerAlso)

}  // namespace kvn
