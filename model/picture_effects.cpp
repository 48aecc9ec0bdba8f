/*
 * Hands the fields of the mask, crop and effect records to KVN_RECORD.
 */
#include "model/picture_effects.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(MaskState, shape, x, y, w, h, feather, radius, angle, invert)
KVN_RECORD(EffectCrop, x1, y1, x2, y2)
KVN_RECORD(EffectState, id, type, enabled, strength, file, crop)

}  // namespace kvn
