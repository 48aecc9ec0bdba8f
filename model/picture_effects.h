#pragma once
// The shape mask and the effect list of an input's picture.
#include "model/json.h"

#include <optional>
#include <string>

namespace kvn {

struct MaskState {
    std::string shape = "None";  // None, Ellipse, Rounded, Diamond, Hexagon, SplitLeft, SplitRight
    double x = 0.5;  // centre, fraction of the width
    double y = 0.5;  // centre, fraction of the height
    double w = 1.0;  // in picture heights
    double h = 1.0;
    double feather = 0;
    double radius = 0.1;
    double angle = 0;  // degrees
    bool invert = false;

    bool operator==(const MaskState&) const = default;
};
KVN_DECLARE_RECORD(MaskState);

// The part of the picture an effect applies to, as fractions (y from the top).
struct EffectCrop {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    bool operator==(const EffectCrop&) const = default;
};
KVN_DECLARE_RECORD(EffectCrop);

struct EffectState {
    std::string id;
    std::string type = "GaussianBlur";  // GaussianBlur, LUT, AlphaMask
    bool enabled = true;
    double strength = 0.5;
    std::optional<std::string> file;  // ".cube" LUT or mask image
    EffectCrop crop;

    bool operator==(const EffectState&) const = default;
};
KVN_DECLARE_RECORD(EffectState);

}  // namespace kvn
