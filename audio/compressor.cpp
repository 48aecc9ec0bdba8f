/*
 * Compresses stereo blocks with one gain for both channels and offers the static curve for
 * drawing. configure turns settings into per-frame coefficients; process then takes each frame
 * from its level through the static curve and the smoothed envelope to a gain. The envelope, the
 * mean-square state and the lookahead rings carry over between blocks without any locking, so
 * configure and process must not run at the same time. After an enabled block the peaks and the
 * deepest reduction go to the meter.
 */
#include "audio/compressor.h"

#include "audio/audio_format.h"
#include "audio/compressor_meter.h"
#include "audio/finite_samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace kvn {
namespace {

constexpr double kSilenceDb = -180.0;
constexpr double kMaxLookaheadMs = 20.0;
constexpr double kDbPerLn = 20.0 / std::numbers::ln10;  // 20·log10(x) = kDbPerLn·ln(x)

// 1e-9 is exactly -180 dB, so the floor joins the logarithm without a step and log never sees 0.
double levelDb(double magnitude)
{
    return magnitude <= 1e-9 ? kSilenceDb : kDbPerLn * std::log(magnitude);
}

// The numbers the processor runs on; a NaN or infinite setting falls back to
// the production's default. The style text is not copied (no allocation on
// the mix thread): the processor keeps it as its enum.
CompressorSettings sanitised(const CompressorSettings& in)
{
    // Only finiteness is handled here; limits such as a ratio of at least 1 are applied where the
    // values are used.
    const CompressorSettings d;
    CompressorSettings s;
    s.enabled = in.enabled;
    s.autoMakeup = in.autoMakeup;
    s.threshold = finiteOr(in.threshold, d.threshold);
    s.ratio = finiteOr(in.ratio, d.ratio);
    s.knee = finiteOr(in.knee, d.knee);
    s.attack = finiteOr(in.attack, d.attack);
    s.release = finiteOr(in.release, d.release);
    s.makeup = finiteOr(in.makeup, d.makeup);
    s.lookahead = finiteOr(in.lookahead, d.lookahead);
    s.range = finiteOr(in.range, d.range);
    s.mix = finiteOr(in.mix, d.mix);
    return s;
}

}  // namespace

double compressorStaticOut(const CompressorSettings& s, double L)
{
    const double T = s.threshold;
    const double R = std::max(s.ratio, 1.0);
    const double W = std::max(s.knee, 0.0);
    const double d = L - T;
    if (2.0 * d < -W)
        return L;
    // The parabola meets both straight parts at d = -W/2 and d = W/2. With W = 6, R = 4 and a
    // level right at the threshold, the output lies 0.5625 dB below the input. Testing W first
    // avoids a division by 0 for a hard knee.
    if (W > 0.0 && 2.0 * std::fabs(d) <= W)
        return L + (1.0 / R - 1.0) * (d + W / 2.0) * (d + W / 2.0) / (2.0 * W);
    return T + d / R;
}

double compressorMakeupDb(const CompressorSettings& s)
{
    if (!s.autoMakeup)
        return s.makeup;
    const double R = std::max(s.ratio, 1.0);
    // A threshold of -20 with ratio 4 gives 0.75 * 20 * 0.5 = 7.5 dB; a threshold above 0 gives no
    // make-up.
    return std::max(0.0, (1.0 - 1.0 / R) * -s.threshold * 0.5);
}

double compressorCurve(const CompressorSettings& s, double x)
{
    return x - std::min(s.range, x - compressorStaticOut(s, x)) + compressorMakeupDb(s);
}

void Compressor::configure(const CompressorSettings& settings)
{
    static constexpr struct {
        std::string_view text;
        Style style;
    } kStyles[] = {{"Clean", Style::Clean}, {"Classic", Style::Classic}, {"Opto", Style::Opto},
                   {"Vocal", Style::Vocal}, {"Punch", Style::Punch},     {"Bus", Style::Bus}};
    style_ = Style::Clean;
    for (const auto& entry : kStyles)
        if (entry.text == settings.style)
            style_ = entry.style;
    settings_ = sanitised(settings);

    const double attackMs = std::max(settings_.attack, 0.01) * (style_ == Style::Punch ? 1.5 : 1.0);
    const double releaseMs = std::max(settings_.release, 1.0) * (style_ == Style::Opto ? 1.5 : 1.0);
    // One-pole smoothing: after attackMs the envelope has covered about 63 % of a step.
    attackCoef_ = std::exp(-1.0 / (attackMs * kFramesPerMs));
    releaseCoef_ = std::exp(-1.0 / (releaseMs * kFramesPerMs));
    // Kept as a logarithm so that process can divide it for the opto style: at 6 dB of reduction
    // the divisor is 6 / 6 + 1 = 2, which doubles the release time.
    logReleaseCoef_ = std::log(releaseCoef_);
    makeupFactor_ = toFiniteFloat(std::pow(10.0, compressorMakeupDb(settings_) / 20.0));

    // The clamp keeps frames + 1 within the fixed rings, so kMaxLookaheadMs and
    // kMaxLookaheadFrames have to change together.
    const auto frames =
        std::int64_t(std::llround(std::clamp(settings_.lookahead, 0.0, kMaxLookaheadMs) * kFramesPerMs));
    // Clearing only on a new length lets other settings change without a gap in the sound.
    if (frames != lookaheadFrames_) {
        std::fill_n(lookaheadLeft_.begin(), frames + 1, 0.0f);
        std::fill_n(lookaheadRight_.begin(), frames + 1, 0.0f);
        lookaheadIndex_ = 0;
        lookaheadFrames_ = frames;
    }
}

void Compressor::process(float* left, float* right, int frames, CompressorMeter* meter)
{
    if (!settings_.enabled) {
        if (meter)
            meter->reductionDb.store(0.0f);
        return;
    }
    const double wet = std::clamp(settings_.mix / 100.0, 0.0, 1.0);
    const double range = std::max(settings_.range, 0.0);
    const bool meanSquare = style_ == Style::Bus || style_ == Style::Vocal;
    const bool opto = style_ == Style::Opto;
    const std::size_t ringSize = std::size_t(lookaheadFrames_) + 1;
    const double makeup = makeupFactor_;

    double inputPeak = 0.0, outputPeak = 0.0, deepestDb = 0.0;
    for (int i = 0; i < frames; ++i) {
        const float xl = finiteOr0(left[i]);
        const float xr = finiteOr0(right[i]);
        double a = std::max(std::fabs(xl), std::fabs(xr));
        inputPeak = std::max(inputPeak, a);
        // Averages the power over roughly 1000 frames. The factor 1.414 lifts the root mean square
        // of a steady sine back to about its peak, so the threshold acts alike in peak and
        // mean-square styles.
        if (meanSquare) {
            rmsState_ = a * a * 0.001 + rmsState_ * 0.999;
            a = std::sqrt(rmsState_) * 1.414;
        }
        const double L = levelDb(a);
        const double target = std::clamp(L - compressorStaticOut(settings_, L), 0.0, range);
        // The opto style's release slows down as the reduction deepens.
        const double release = opto ? std::exp(logReleaseCoef_ / (envelopeDb_ / 6.0 + 1.0)) : releaseCoef_;
        envelopeDb_ = target > envelopeDb_ ? (1.0 - attackCoef_) * target + attackCoef_ * envelopeDb_
                                           : (1.0 - release) * target + release * envelopeDb_;
        deepestDb = std::max(deepestDb, envelopeDb_);
        const double gain = std::exp(-envelopeDb_ / kDbPerLn) * makeup;

        // The detector looks at the undelayed input, so the gain is in place
        // before the sound it reacts to is heard.
        double sl = xl, sr = xr;
        if (lookaheadFrames_ > 0) {
            // Reading before writing yields the oldest frame in the ring.
            sl = lookaheadLeft_[lookaheadIndex_];
            sr = lookaheadRight_[lookaheadIndex_];
            lookaheadLeft_[lookaheadIndex_] = xl;
            lookaheadRight_[lookaheadIndex_] = xr;
            lookaheadIndex_ = lookaheadIndex_ + 1 == ringSize ? 0 : lookaheadIndex_ + 1;
        }
        // Wet and dry parts both use the delayed sample, so mixing them causes no comb filtering;
        // make-up acts on the wet part only.
        left[i] = toFiniteFloat(sl * gain * wet + sl * (1.0 - wet));
        right[i] = toFiniteFloat(sr * gain * wet + sr * (1.0 - wet));
        outputPeak = std::max(outputPeak, double(std::max(std::fabs(left[i]), std::fabs(right[i]))));
    }
    if (meter)
        writeMeter(*meter, inputPeak, outputPeak, deepestDb);
}

void Compressor::writeMeter(CompressorMeter& meter, double inputPeak, double outputPeak, double deepestDb) const
{
    const float in = float(levelDb(inputPeak));
    const float out = float(levelDb(outputPeak));
    const float reduction = float(deepestDb);
    meter.reductionDb.store(reduction);
    meter.inputDb.store(in);
    meter.outputDb.store(out);
    const int slot = (meter.historyIndex.load() + 1) % CompressorMeter::kHistory;
    meter.inputHistory[slot].store(in);
    meter.outputHistory[slot].store(out);
    meter.reductionHistory[slot].store(reduction);
    // Stored last, so a reader that loads this index finds the slot's three values already
    // written.
    meter.historyIndex.store(slot);
}

}  // namespace kvn
