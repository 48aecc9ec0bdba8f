/*
 * Tracks the average power of both channels and eases one shared gain towards the target, which
 * keeps the stereo balance.
 */
#include "audio/auto_gain.h"

#include "audio/finite_samples.h"

#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

constexpr double kTargetRms = 0.1;     // −20 dBFS
constexpr double kMinLevel = 1e-4;     // −80 dBFS
constexpr double kGainFollow = 0.00005;  // share of the way to the wanted gain per frame
const double kPowerKeep = std::exp(-1.0 / 72000.0);  // 1.5 s at 48 kHz
const double kMinGain = double(std::pow(10.0f, -0.5f));
const double kMaxGain = double(std::pow(10.0f, 0.75f));

}  // namespace

void AutoGain::process(float* left, float* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        // power_ feeds back into itself, so a non-finite sample would never leave it.
        const double xl = finiteOr0(left[i]);
        const double xr = finiteOr0(right[i]);
        power_ = (xl * xl + xr * xr) / 2.0 * (1.0 - kPowerKeep) + kPowerKeep * power_;
        const double level = std::sqrt(power_);
        if (level > kMinLevel) {
            // A level of 0.05 asks for a gain of 2; 0.01 asks for 10 and gets the limit, about
            // 5.62.
            const double wanted = std::clamp(kTargetRms / level, kMinGain, kMaxGain);
            gain_ = (1.0 - kGainFollow) * gain_ + kGainFollow * wanted;
        }
        left[i] = toFiniteFloat(xl * gain_);
        right[i] = toFiniteFloat(xr * gain_);
    }
}

}  // namespace kvn
