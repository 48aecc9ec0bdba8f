#pragma once
// Placement records: the position of a picture in the frame, layer borders
// and the layers that place other inputs in an input's frame.
#include "model/json.h"

#include <optional>
#include <string>

namespace kvn {

// Position, zoom, rotation and crop of a picture ("positionMain" of an
// input, "position" of a layer, "pip" of a transition slot).
struct Position {
    double zoom = 1;
    double zoomX = 1;
    double zoomY = 1;
    double panX = 0;  // halves of the frame width, positive right
    double panY = 0;  // halves of the frame height, positive up
    double rotate = 0;   // degrees, clockwise
    double rotateX = 0;
    double rotateY = 0;
    double cropX1 = 0;
    double cropY1 = 0;
    double cropX2 = 1;
    double cropY2 = 1;

    bool operator==(const Position&) const = default;
};
KVN_DECLARE_RECORD(Position);

struct LayerBorder {
    std::string colour = "#FFFFFF";
    double thickness = 0;  // pixels; 0: none
    double radius = 0;     // corner radius in pixels

    bool operator==(const LayerBorder&) const = default;
};
KVN_DECLARE_RECORD(LayerBorder);

struct LayerState {
    std::optional<std::string> input;  // key of the input shown
    bool enabled = true;
    Position position;
    bool cropping = false;  // the position's crop edges apply
    LayerBorder border;

    bool operator==(const LayerState&) const = default;
};
KVN_DECLARE_RECORD(LayerState);

}  // namespace kvn
