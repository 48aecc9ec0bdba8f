/*
 * Lists, for each colour record, the members its JSON form carries. The lists name every member
 * the header declares, and ColourCorrection holds a whole ColourMatch under "match", so the two
 * are stored together.
 */
#include "model/colour_settings.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(ColourAdjust, red, green, blue, saturation, blackStretch, whiteStretch, alpha, premultiplied,
           rec601to709, blackLevel, whiteLevel)
KVN_RECORD(ColourKey, enabled, colour, chromaKey, chromaFilter, chromaFilterAmount, antiAliasing,
           antiAliasingLevel, red, green, blue, lumaKey, keyFillInput)
KVN_RECORD(ColourMatch, enabled, chart, target, targetTitle, matrix, curves, patches, corners, orientation,
           exposure, deltaEBefore, deltaEAfter, date)
KVN_RECORD(ColourCorrection, on, lift, liftY, gamma, gammaY, gain, gainY, hue, saturation, display, match)

}  // namespace kvn
