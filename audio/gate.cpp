/*
 * Mutes quiet passages by moving a gain between 1 and a floor. A peak envelope of the louder
 * channel is compared with the threshold, a hold counter keeps the gate open after the envelope
 * falls below it, and the smoothed gain is applied to both channels alike, so the stereo balance
 * stays.
 */
#include "audio/gate.h"

#include "audio/audio_format.h"
#include "audio/finite_samples.h"

#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

constexpr double kEnvelopeFall = 0.9995;  // per frame

}  // namespace

void Gate::process(float* left, float* right, int frames, std::atomic<float>* gateGain)
{
    if (!settings.enabled)
        return;
    // Settings are plain values from the production; a NaN or infinity falls
    // back to the production's default for that field.
    const GateSettings defaults;
    const double attack = finiteOr(settings.attack, defaults.attack);
    const double release = finiteOr(settings.release, defaults.release);
    const double range = finiteOr(settings.range, defaults.range);
    const double hold = finiteOr(settings.hold, defaults.hold);
    // The times are time constants in milliseconds: after one of them about 37 % of the way to the
    // target is left. The lower limits keep the divisor above zero.
    const double attackCoef = std::exp(-1.0 / (std::max(attack, 0.05) * kFramesPerMs));
    const double releaseCoef = std::exp(-1.0 / (std::max(release, 1.0) * kFramesPerMs));
    // A range of 20 closes to a gain of 0.1; zero or less leaves the gain at 1.
    const double floor = range > 0.0 ? std::pow(10.0, -range / 20.0) : 1.0;
    const float threshold = float(std::pow(10.0, finiteOr(settings.threshold, defaults.threshold) / 20.0));

    for (int i = 0; i < frames; ++i) {
        const float xl = finiteOr0(left[i]);
        const float xr = finiteOr0(right[i]);
        // Rises at once and halves in about 1386 frames, which bridges the zero crossings of a
        // wave.
        envelope_ = std::max(envelope_ * kEnvelopeFall, double(std::max(std::fabs(xl), std::fabs(xr))));
        double target = floor;
        if (envelope_ >= threshold) {
            // Reloaded on every frame at or above the threshold, so the hold runs from the last
            // such frame.
            holdFrames_ = hold * kFramesPerMs;
            target = 1.0;
        } else if (holdFrames_ > 0.0) {
            holdFrames_ -= 1.0;
            target = 1.0;
        }
        gain_ = target > gain_ ? (1.0 - attackCoef) * target + attackCoef * gain_
                               : (1.0 - releaseCoef) * target + releaseCoef * gain_;
        left[i] = float(xl * gain_);
        right[i] = float(xr * gain_);
    }
    if (gateGain)
        gateGain->store(float(gain_));
}

}  // namespace kvn
