#pragma once
// Where a picture lands on the production canvas: the transform of its quad,
// the part of the picture shown and the size it is drawn at.
#include "render/transform.h"

namespace kvn {

struct Placement {
    Transform transform;                  // the unit square to clip space
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the part shown (v = 0 the bottom line)
    float width = 0, height = 0;          // drawn size in pixels
};

}  // namespace kvn
