#pragma once
// A BS.1770-4 / EBU R128 loudness meter over interleaved float frames (full
// scale ±1.0): momentary (400 ms), short-term (3 s), gated integrated
// loudness, loudness range, true peak by four-times oversampling and sample
// peak. Everything but the sample peak is refreshed at the end of every
// 100 ms segment. A plain object: no threads, no locks; the owner serialises
// process, reset and reads. Memory is allocated only at construction.
//
// Undefined values are −∞ (range: 0). A segment whose power is not finite
// (a NaN or infinite sample) is dropped and the filter and true-peak states
// start afresh, so one bad sample cannot poison the rest of the show.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kvn::loud {

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};

struct TruePeakState {
    std::array<std::array<float, 24>, 3> taps{};  // phases 1/4, 2/4, 3/4
    std::array<float, 48> history{};              // each sample twice
    int position = 0;
};

// Blocks by loudness in 0.01 LU bins from −70 to +10 LUFS, with exact energies.
struct GateHistogram {
    static constexpr int kBins = 8000;
    std::vector<std::uint32_t> counts = std::vector<std::uint32_t>(kBins);
    std::vector<double> energies = std::vector<double>(kBins);
    std::uint64_t blocks = 0;
    double total = 0;
};

struct Readings {
    double momentary;
    double shortTerm;
    double integrated;
    double range;
    double maxMomentary;
    double maxShortTerm;
    double truePeakMax;
    double samplePeakMax;
    double truePeakL;
    double truePeakR;
    double seconds;
};

class Meter {
public:
    Meter(int channels, double sampleRate);

    // Consumes `frameCount` frames of `channels()` samples; segments complete
    // whenever 100 ms have gathered, also mid-call.
    void process(const float* frames, std::uint64_t frameCount);
    // Forgets every measurement; coefficients, taps and onUpdate stay.
    void reset();

    const Readings& readings() const { return readings_; }
    int channels() const { return channels_; }

    // Called at the end of every segment with (momentary, shortTerm).
    std::function<void(double momentary, double shortTerm)> onUpdate;

private:
    void completeSegment();
    void updateReadings();
    void restartFilters();

    int channels_;
    double sampleRate_;
    std::int64_t segmentFrames_;
    std::vector<Biquad> shelf_;
    std::vector<Biquad> highPass_;
    std::vector<double> weights_;
    std::vector<double> segmentSquares_;
    std::vector<TruePeakState> truePeak_;
    std::vector<float> segmentPeaks_;
    std::uint64_t segmentFill_ = 0;
    std::array<double, 30> powers_{};
    int powersHead_ = 0;
    int powersFilled_ = 0;
    int segments_ = 0;
    GateHistogram momentaryGate_;
    GateHistogram shortTermGate_;
    Readings readings_{};
};

// 10·log10(P) − 0.691, −∞ when P is not positive.
double loudness(double power);

}  // namespace kvn::loud
