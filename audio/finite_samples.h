#pragma once
#include <algorithm>
#include <cfloat>
#include <cmath>

// Guards for the processing stages: a NaN or infinite sample is read as
// silence, so it can never enter a recursive state (filter memories,
// envelopes, smoothed powers) and stay there; results leave as finite floats.
namespace kvn {

inline float finiteOr0(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

inline double finiteOr(double x, double fallback)
{
    return std::isfinite(x) ? x : fallback;
}

// A double result as a finite float: NaN becomes 0, overflow saturates.
inline float toFiniteFloat(double y)
{
    if (y != y)
        return 0.0f;
    return static_cast<float>(std::clamp(y, -double(FLT_MAX), double(FLT_MAX)));
}

}  // namespace kvn
