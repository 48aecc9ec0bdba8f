// The sound of the Test Signal input: every sample a function of its index
// on the source's 48 kHz clock, except the pink noise (random numbers) and
// the sweep (a running phase).
#include "sources/generated/test_signal.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn::gen {

// This is 10 to the power -18/20, about 0.126, so a sine with this peak sits 18 dB below full
// scale.
const float kToneLevel = float(std::pow(10.0, -0.9));

namespace {

constexpr double kRate = 48000.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kTwentyDb = 0.1f;
constexpr float kPinkScale = 0.055f;

enum class ToneKind { Silence, Beep, Tone18, Tone20, Ident, Pink, Sweep };

// The tone names the "tone" parameter holds, by kind.
struct ToneName {
    const char* name;
    ToneKind kind;
};
constexpr ToneName kToneNames[] = {
    {"1 kHz -18 dBFS", ToneKind::Tone18}, {"1 kHz -20 dBFS", ToneKind::Tone20}, {"L/R Ident", ToneKind::Ident},
    {"Pink Noise", ToneKind::Pink},       {"Sweep", ToneKind::Sweep},
};

// "AV Sync" is tested first, so that pattern gives the beep whatever tone is set. A missing or
// unknown tone name ends in silence.
ToneKind toneKind(const Params& params)
{
    if (paramText(params, "pattern", std::string()) == "AV Sync")
        return ToneKind::Beep;
    const std::string tone = paramText(params, "tone", std::string());
    for (const ToneName& entry : kToneNames) {
        if (tone == entry.name)
            return entry.kind;
    }
    return ToneKind::Silence;
}

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

float pinkSample(std::mt19937& rng, PinkFilterState& state)
{
    // The generator's 32-bit number loses its low 8 bits; the 24 left are scaled to 0 up to but
    // not including 1, then stretched to -1..1.
    const float white = float(2.0 * (double(rng() >> 8) * (1.0 / 16777216.0)) - 1.0);
    return std::clamp(pinkFilterStep(state, white) * kPinkScale, -1.0f, 1.0f);
}

}  // namespace

void synthesizeTestTone(ToneGenerator& state, float* out, int count, std::int64_t start, const Params& params,
                        double fps, std::int64_t anchorFrame, double anchorSeconds)
{
    const ToneKind kind = toneKind(params);
    const double level = kToneLevel;
    const double rate = fps > 0 ? fps : 1.0;
    // Whole frames in a nominal second: 29.97 gives 30, so beeps start 30 frames apart, about
    // 1.001 s. The minimum of 1 keeps the divisions below valid.
    const std::int64_t perSecond = std::max<std::int64_t>(std::llround(rate), 1);
    const double period = 1.0 / rate;
    for (int i = 0; i < count; ++i) {
        const double ts = double(start + i) / kRate;
        float left = 0;
        float right = 0;
        switch (kind) {
        case ToneKind::Silence:
            break;
        case ToneKind::Beep: {
            // Turns the time into a frame number counted from the anchor, then into a nominal
            // second. With 25 fps and frame 50 at 2.0 s, 3.0 s is frame 75 and second 3. The 1e-9
            // stops rounding from leaving a boundary sample in the second before.
            const double second =
                std::floor(((ts - anchorSeconds) * rate + double(anchorFrame)) / double(perSecond) + 1e-9);
            const double since = ts - ((second * double(perSecond) - double(anchorFrame)) / rate + anchorSeconds);
            if (since < period) {
                // A raised cosine of 1 ms at both ends of the one-frame beep avoids clicks. A
                // slightly negative `since`, which the 1e-9 can cause, is clamped to silence.
                const double edge = clamp01(std::min({1.0, since / 0.001, (period - since) / 0.001}));
                left = right =
                    float((0.5 - 0.5 * std::cos(std::numbers::pi * edge)) * level * std::sin(kTwoPi * 1000.0 * since));
            }
            break;
        }
        case ToneKind::Tone18:
        case ToneKind::Tone20: {
            const double peak = kind == ToneKind::Tone18 ? level : double(kTwentyDb);
            // 1000 Hz has whole cycles in a second, so dropping the whole seconds leaves the phase
            // alone and keeps the sine's argument small on long runs.
            left = right = float(std::sin(kTwoPi * 1000.0 * std::fmod(ts, 1.0)) * peak);
            break;
        }
        case ToneKind::Ident: {
            const double m = std::fmod(ts, 2.0);
            const bool leftSide = m < 0.5;
            const bool rightSide = m >= 1.0 && m < 1.5;
            if (leftSide || rightSide) {
                const double u = leftSide ? m : m - 1.0;
                const double gain = clamp01(std::min(u, 0.5 - u) / 0.005);
                const float sample = float(level * gain * std::sin(kTwoPi * 1000.0 * std::fmod(ts, 1.0)));
                (leftSide ? left : right) = sample;
            }
            break;
        }
        case ToneKind::Pink:
            left = pinkSample(state.rng, state.pinkLeft);
            right = pinkSample(state.rng, state.pinkRight);
            break;
        case ToneKind::Sweep: {
            const double u = std::fmod(ts, 10.0);
            const double frequency = 20.0 * std::pow(1000.0, u / 10.0);
            // The frequency changes with each sample, so the phase is summed up and kept in
            // `state` between calls; that way blocks join without a jump.
            state.sweepPhase = std::fmod(state.sweepPhase + kTwoPi * frequency / kRate, kTwoPi);
            // The 10 ms fade covers the jump from 20 kHz back to 20 Hz where the ten-second sweep
            // restarts.
            const double gain = clamp01(std::min(u, 10.0 - u) / 0.01);
            left = right = float(std::sin(state.sweepPhase) * level * gain);
            break;
        }
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

}  // namespace kvn::gen
