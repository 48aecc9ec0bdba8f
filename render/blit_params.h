#pragma once
// The parameters of one textured-quad draw (Compositor::blit).
#include <string>

namespace kvn {

struct BlitParams {
    float opacity = 1;
    float tintR = 1, tintG = 1, tintB = 1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float width = 0, height = 0; // pixels; 0 = the production size
    float border = 0;            // pixels
    std::string borderColour = "#FFFFFF";
    float radius = 0;            // corner radius, pixels
    float rotX = 0, rotY = 0;    // tilt, radians
    bool blend = false;          // true: over the pass content (premultiplied); false: replace
    bool swapRB = false;
};

}  // namespace kvn
