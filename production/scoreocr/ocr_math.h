#pragma once
// Rounding as the readers define it: to the nearest integer, halves away
// from zero.
#include <cmath>

namespace kvn::ocr {

inline int roundHalfAway(double v)
{
    return int(std::lround(v));
}

}  // namespace kvn::ocr
