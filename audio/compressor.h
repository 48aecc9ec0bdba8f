#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kvn {

struct CompressorMeter;

// The compressor values the audio engine takes from a strip's or bus's
// settings, field for field as in the production (defaults alike).
struct CompressorParams {
    bool enabled = false;
    double threshold = -10.0;  // dB
    double ratio = 1.0;        // x:1; below 1 counts as 1
    double knee = 6.0;         // dB, width of the soft knee
    double attack = 10.0;      // ms
    double release = 100.0;    // ms
    double makeup = 0.0;       // dB
    double lookahead = 0.0;    // ms, at most 20
    double range = 60.0;       // dB, the most gain reduction
    double mix = 100.0;        // percent wet, 0..100
    bool autoMakeup = false;
    std::string style = "Clean";  // Clean, Classic, Opto, Vocal, Punch, Bus
};

// Output level (dB) of the static curve for a level in dB, before range and
// make-up: hard above the knee, quadratic inside it.
double compressorStaticOut(const CompressorParams& settings, double levelDb);
// Make-up gain in dB: the automatic one (half the reduction at 0 dB) or the
// set one.
double compressorMakeupDb(const CompressorParams& settings);
// GUI thread (the compressor editor): the curve it draws, with range and
// make-up.
double compressorCurve(const CompressorParams& settings, double inputDb);

// Feed-forward compressor with soft knee, styles, lookahead, range,
// parallel mix and automatic make-up. Audio mix thread only; never
// allocates (the lookahead rings have room for 20 ms).
class Compressor {
public:
    static constexpr int kMaxLookaheadFrames = 20 * 48;

    // Takes over new settings and keeps the running envelope; a changed
    // lookahead length restarts the lookahead rings from silence. Non-finite
    // numbers fall back to the production's defaults.
    void configure(const CompressorParams& settings);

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

    CompressorParams settings_;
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
