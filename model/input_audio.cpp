/*
 * Names the fields of InputAudio to KVN_RECORD, in the struct's own order; a new field has to be
 * added here as well.
 */
#include "model/input_audio.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(InputAudio, volume, balance, muted, solo, buses, gainDb, gainChannel1, gainChannel2, autoMix,
           delayMs, eq, compressor, gate, agc, headphones, headphonesVolume, channelMode, volumeChannel1,
           volumeChannel2, pad20, visibleInMixer, soloPfl, stripCollapsed, plugins, channelMixer, matrix,
           matrixPreset, busVolume, denoise, dereverb)

}  // namespace kvn
