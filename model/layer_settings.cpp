/*
 * Gives three layer records their JSON readers and writers, with the member names as keys.
 */
#include "model/layer_settings.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(Position, zoom, zoomX, zoomY, panX, panY, rotate, rotateX, rotateY, cropX1, cropY1, cropX2, cropY2)
KVN_RECORD(LayerBorder, colour, thickness, radius)
KVN_RECORD(LayerState, input, enabled, position, cropping, border)

}  // namespace kvn
