/*
 * Names the members of each record for KVN_RECORD, so a member added to a struct needs adding to
 * its list as well.
 */
#include "model/input_records.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(InputTrigger, trigger, function, input, duration, delay, value, mix, enabled, storedBy)
KVN_RECORD(ListState, items, shuffle, autoPlayFirst, autoPlayNext)
KVN_RECORD(MixState, preview, active, transition, duration, controls)
KVN_RECORD(MixAuto, audio, play, restart, pause)
KVN_RECORD(PtzState, deviceType, address, speed, tally, thumbnail, camera, preset)

}  // namespace kvn
