#include "model/production_audio.h"

#include "model/json_fields.h"

namespace kvn {

// Meters, test tones and the headphones tone are run-time values, not saved.
KVN_RECORD(AudioBus, volume, muted, solo, sendToMaster, name, collapsed, colour, delayMs)
KVN_RECORD(AudioBuses, A, B, C, D, E, F, G)
KVN_RECORD(ProductionAudio, master, buses, headphonesVolume, showBuses, fx, headphonesMuted)

}  // namespace kvn
