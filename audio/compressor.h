#pragma once
#include "model/audio_processing.h"

#include <array>
#include <cstdint>

namespace kvn {

struct CompressorMeter;

// Output level (dB) of the static curve for a level in dB, before range and
// make-up: hard above the knee, quadratic inside it.
double compressorStaticOut(const CompressorSettings& settings, double levelDb);
// Make-up gain in dB: the automatic one (half the reduction at 0 dB) or the
// set one.
double compressorMakeupDb(const CompressorSettings& settings);
// GUI thread (the compressor editor): the curve it draws, with range and
// make-up.
double compressorCurve(const CompressorSettings& settings, double inputDb);

// Feed-forward compressor with soft knee, styles, lookahead, range,
// parallel mix and automatic make-up. Audio mix thread only; never
// allocates (the lookahead rings have room for 20 ms).
class Compressor {
public:
    static constexpr int kMaxLookaheadFrames = 20 * 48;

    // Takes over new settings and keeps the running envelope; a changed
    // lookahead length restarts the lookahead rings from silence. Non-finite
    // numbers fall back to the production's defaults.
    void configure(const CompressorSettings& settings);

    // Compresses a block in place and reports to `meter` when given. While
    // disabled the block is untouched and only the meter's reduction is
    // reset to 0.
    void process(float* left, float* right, int frames, CompressorMeter* meter);

    double envelopeDb() const { return envelopeDb_; }
    std::int64_t lookaheadFrames() const { return lookaheadFrames_; }
    double attackCoef() const { return attackCoef_; }
    double releaseCoef() const { return releaseCoef_; }
    float makeupFactor() const { return makeupFactor_; }

private:
    enum class Style { Clean, Classic, Opto, Vocal, Punch, Bus };
    void writeMeter(CompressorMeter& meter, double inputPeak, double outputPeak, double deepestDb) const;

    CompressorSettings settings_;
    Style style_ = Style::Clean;
    double envelopeDb_ = 0.0;
    double rmsState_ = 0.0;
    double attackCoef_ = 0.0;
    double releaseCoef_ = 0.0;
    double logReleaseCoef_ = 0.0;
    std::array<float, kMaxLookaheadFrames + 1> lookaheadLeft_{};
    std::array<float, kMaxLookaheadFrames + 1> lookaheadRight_{};
    std::size_t lookaheadIndex_ = 0;
    std::int64_t lookaheadFrames_ = 0;
    float makeupFactor_ = 1.0f;
};

}  // namespace kvn
