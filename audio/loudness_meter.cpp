/*
 * Turns interleaved samples into loudness and peak readings. Samples run through two filters in
 * series and their squares gather per channel, while the peak paths take the unfiltered samples. A
 * full segment becomes one weighted mean power in a 30-slot ring; the newest slots are averaged,
 * offered to the gate histograms, and the gated values are recomputed from those. Because
 * histograms stand in for a list of blocks, memory and the cost of a refresh do not grow with the
 * length of the measurement.
 */
#include "audio/loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kvn::loud {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
constexpr int kRing = 30;  // segments in 3 s

// Sums the power series, making each term from the one before, so no factorial is needed. For the
// arguments used here, 0 to 7, the terms fall below the cutoff well before k reaches 64.
double besselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 64; ++k) {
        const double factor = (x / 2) / k;
        term *= factor * factor;
        sum += term;
        if (term < 1e-14 * sum)
            break;
    }
    return sum;
}

// The K-weighting stages by the bilinear transform, so every rate works; at
// 48 kHz they give BS.1770-4's coefficient table.
Biquad shelvingStage(double fs)
{
    // The tangent prewarps the corner frequency, so it stays in place at every sample rate.
    // Dividing the coefficients by a0 lets runStage() do without one.
    const double k = std::tan(5284.078578647628 / fs);
    const double vh = std::pow(10.0, 0.19999219269866736);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double q = 0.7071752369554196;
    const double a0 = 1 + k / q + k * k;
    Biquad stage;
    stage.b0 = (vh + vb * k / q + k * k) / a0;
    stage.b1 = 2 * (k * k - vh) / a0;
    stage.b2 = (vh - vb * k / q + k * k) / a0;
    stage.a1 = 2 * (k * k - 1) / a0;
    stage.a2 = (1 - k / q + k * k) / a0;
    return stage;
}

Biquad highPassStage(double fs)
{
    const double k = std::tan(119.8061151453059 / fs);
    const double q = 0.5003270373238773;
    const double a0 = 1 + k / q + k * k;
    Biquad stage;
    // The numerator is not divided by a0: the standard's table also has it as 1, -2, 1.
    stage.b0 = 1;
    stage.b1 = -2;
    stage.b2 = 1;
    stage.a1 = 2 * (k * k - 1) / a0;
    stage.a2 = (1 - k / q + k * k) / a0;
    return stage;
}

// Kaiser-windowed sinc (β 7, half-width 12) for the three quarter phases,
// each normalised to unity gain at DC.
void makeOversamplerTaps(TruePeakState& state)
{
    for (int p = 1; p <= 3; ++p) {
        std::array<double, 24> raw{};
        double sum = 0;
        for (int j = 0; j < 24; ++j) {
            // The wanted point lies p/4 of a frame after h[11] in truePeakStep(), and x is its
            // distance from h[j]. For p = 2, taps 11 and 12 get x = 0.5 and -0.5, equally far on
            // either side.
            const double x = p / 4.0 + 11 - j;
            const double r = x / 12;
            const double window = std::abs(r) < 1 ? besselI0(7 * std::sqrt(1 - r * r)) / besselI0(7) : 0;
            const double kernel = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            raw[std::size_t(j)] = kernel * window;
            sum += raw[std::size_t(j)];
        }
        for (int j = 0; j < 24; ++j)
            state.taps[std::size_t(p - 1)][std::size_t(j)] = float(float(raw[std::size_t(j)]) / sum);
    }
}

// Transposed direct form II. z1 takes in the old z2, so it has to be updated before z2 is
// overwritten.
inline double runStage(Biquad& s, double v)
{
    const double y = s.b0 * v + s.z1;
    s.z1 = s.b1 * v - s.a1 * y + s.z2;
    s.z2 = s.b2 * v - s.a2 * y;
    return y;
}

// Feeds one sample; returns the largest of the sample 12 frames back and the
// three points between it and its successor.
inline float truePeakStep(TruePeakState& s, float v)
{
    // Each sample is stored twice, 24 slots apart, so the latest 24 can be read in one run without
    // wrapping. Once position has moved on, h[0] is the oldest and h[23] the newest.
    s.history[std::size_t(s.position)] = v;
    s.history[std::size_t(s.position) + 24] = v;
    s.position = (s.position + 1) % 24;
    const float* h = s.history.data() + s.position;
    float y1 = 0, y2 = 0, y3 = 0;
    for (int k = 0; k < 24; ++k) {
        y1 += h[k] * s.taps[0][std::size_t(k)];
        y2 += h[k] * s.taps[1][std::size_t(k)];
        y3 += h[k] * s.taps[2][std::size_t(k)];
    }
    return std::max({std::abs(h[11]), std::abs(y1), std::abs(y2), std::abs(y3)});
}

// The negated comparisons turn away NaN as well as powers at or below the absolute gate of -70. A
// level of -23.004 goes to bin 4699. Levels above +10 share the last bin, but their exact power
// still counts in the averages.
void offer(GateHistogram& gate, double power)
{
    if (!(power > 0))
        return;
    const double level = loudness(power);
    if (!(level > -70))
        return;
    const int bin = std::clamp(int(std::floor((level + 70) / 0.01)), 0, GateHistogram::kBins - 1);
    gate.counts[std::size_t(bin)] += 1;
    gate.energies[std::size_t(bin)] += power;
    gate.blocks += 1;
    gate.total += power;
}

double binCentre(int bin) { return -70 + 0.01 * (bin + 0.5); }

// The first bin whose centre lies strictly above `threshold`.
int firstBinAbove(double threshold)
{
    if (!(threshold > kMinusInfinity))
        return 0;
    // The floor gives a starting guess and the loop settles the strict comparison. For -33 the
    // guess is bin 3699, whose centre -33.005 is not above, so 3700 is returned. A threshold
    // beyond the top gives kBins, which leaves the callers' loops empty.
    int bin = std::max(int(std::floor((threshold + 70) / 0.01 - 0.5)), 0);
    while (bin < GateHistogram::kBins && !(binCentre(bin) > threshold))
        ++bin;
    return bin;
}

// Averages the exact powers of the bins above the threshold and converts to loudness only at the
// end; averaging the levels themselves would give a different result. Bins pass or fail the gate
// whole.
double gatedLoudness(const GateHistogram& gate, double threshold)
{
    if (gate.blocks == 0)
        return kMinusInfinity;
    std::uint64_t n = 0;
    double energy = 0;
    for (int bin = firstBinAbove(threshold); bin < GateHistogram::kBins; ++bin) {
        n += gate.counts[std::size_t(bin)];
        energy += gate.energies[std::size_t(bin)];
    }
    if (n == 0 || !(energy / double(n) > 0))
        return kMinusInfinity;
    return loudness(energy / double(n));
}

double percentile(const GateHistogram& gate, double threshold, double fraction)
{
    if (gate.blocks == 0)
        return kMinusInfinity;
    const int first = firstBinAbove(threshold);
    std::uint64_t n = 0;
    for (int bin = first; bin < GateHistogram::kBins; ++bin)
        n += gate.counts[std::size_t(bin)];
    if (n == 0)
        return kMinusInfinity;
    // The rank counts from 0, hence the strict comparison below. With 101 blocks and fraction 0.10
    // it is floor(10.5) = 10, the eleventh quietest block.
    const auto rank = std::uint64_t(std::floor(double(n - 1) * fraction + 0.5));
    std::uint64_t cumulative = 0;
    for (int bin = first; bin < GateHistogram::kBins; ++bin) {
        cumulative += gate.counts[std::size_t(bin)];
        if (cumulative > rank)
            return binCentre(bin);
    }
    return kMinusInfinity;
}

void clear(GateHistogram& gate)
{
    std::fill(gate.counts.begin(), gate.counts.end(), 0u);
    std::fill(gate.energies.begin(), gate.energies.end(), 0.0);
    gate.blocks = 0;
    gate.total = 0;
}

double decibels(double linear) { return linear > 0 ? 20 * std::log10(linear) : kMinusInfinity; }

}  // namespace

// The offset cancels the gain of the weighting filters near 1 kHz. A stereo sine peaking at -23
// dBFS has a mean square of about -26 dB per channel; the two channels sum to -23.
double loudness(double power) { return power > 0 ? 10 * std::log10(power) - 0.691 : kMinusInfinity; }

Meter::Meter(int channels, double sampleRate)
    : channels_(std::max(channels, 1)),
      sampleRate_(sampleRate),
      segmentFrames_(std::max<std::int64_t>(std::lround(0.1 * sampleRate), 1)),
      shelf_(std::size_t(channels_), shelvingStage(sampleRate)),
      highPass_(std::size_t(channels_), highPassStage(sampleRate)),
      weights_(std::size_t(channels_), 1.0),
      segmentSquares_(std::size_t(channels_), 0.0),
      truePeak_(std::size_t(channels_)),
      segmentPeaks_(std::size_t(channels_), 0.0f)
{
    if (channels_ >= 5)
        weights_[3] = weights_[4] = 1.41;
    for (TruePeakState& state : truePeak_)
        makeOversamplerTaps(state);
    // The zero initialisers would pass for real levels, so reset() puts the undefined values in
    // place.
    reset();
}

// Clears the filter memory and the part-filled segment, but not the power ring, histograms or
// readings. That lets completeSegment() drop a bad segment without losing the measurement.
void Meter::restartFilters()
{
    for (int c = 0; c < channels_; ++c) {
        shelf_[std::size_t(c)].z1 = shelf_[std::size_t(c)].z2 = 0;
        highPass_[std::size_t(c)].z1 = highPass_[std::size_t(c)].z2 = 0;
        truePeak_[std::size_t(c)].history.fill(0);
        truePeak_[std::size_t(c)].position = 0;
    }
    std::fill(segmentSquares_.begin(), segmentSquares_.end(), 0.0);
    std::fill(segmentPeaks_.begin(), segmentPeaks_.end(), 0.0f);
    segmentFill_ = 0;
}

void Meter::reset()
{
    restartFilters();
    powers_.fill(0);
    powersHead_ = powersFilled_ = segments_ = 0;
    clear(momentaryGate_);
    clear(shortTermGate_);
    readings_ = Readings{.momentary = kMinusInfinity,
                         .shortTerm = kMinusInfinity,
                         .integrated = kMinusInfinity,
                         .range = 0,
                         .maxMomentary = kMinusInfinity,
                         .maxShortTerm = kMinusInfinity,
                         .truePeakMax = kMinusInfinity,
                         .samplePeakMax = kMinusInfinity,
                         .truePeakL = kMinusInfinity,
                         .truePeakR = kMinusInfinity,
                         .seconds = 0};
}

void Meter::process(const float* frames, std::uint64_t frameCount)
{
    const std::size_t channels = std::size_t(channels_);
    for (std::uint64_t f = 0; f < frameCount; ++f) {
        const float* frame = frames + f * channels;
        for (std::size_t c = 0; c < channels; ++c) {
            const float v = frame[c];
            const double y = runStage(highPass_[c], runStage(shelf_[c], v));
            segmentSquares_[c] += y * y;
            const float candidate = truePeakStep(truePeak_[c], v);
            if (candidate > segmentPeaks_[c])
                segmentPeaks_[c] = candidate;
            const float magnitude = std::abs(v);
            // The sample peak goes straight into the readings, past the check that drops a bad
            // segment, so non-finite samples have to be refused here.
            if (magnitude > 0 && std::isfinite(magnitude)) {
                const double level = 20 * std::log10(double(magnitude));
                if (level > readings_.samplePeakMax)
                    readings_.samplePeakMax = level;
            }
        }
        // Both ways out of completeSegment() put segmentFill_ back to 0, which this equality
        // relies on.
        if (++segmentFill_ == std::uint64_t(segmentFrames_))
            completeSegment();
    }
}

void Meter::completeSegment()
{
    double power = 0;
    for (int c = 0; c < channels_; ++c)
        power += weights_[std::size_t(c)] * segmentSquares_[std::size_t(c)] / double(segmentFill_);
    bool finite = std::isfinite(power);
    // The peaks need their own check: huge finite samples can overflow the float sums of the
    // true-peak taps while the double power stays finite.
    for (float peak : segmentPeaks_)
        finite = finite && std::isfinite(peak);
    if (!finite) {
        // A NaN or infinity reached the filters: drop the segment and start
        // them afresh; the histograms and readings keep what they had.
        restartFilters();
        // The callback fires for a dropped segment too, with the previous values, so a listener
        // counting calls stays in step with the audio. segments_ does not advance, so the seconds
        // reading leaves the segment out.
        if (onUpdate)
            onUpdate(readings_.momentary, readings_.shortTerm);
        return;
    }
    std::fill(segmentSquares_.begin(), segmentSquares_.end(), 0.0);
    for (int c = 0; c < channels_; ++c) {
        for (Biquad* stage : {&shelf_[std::size_t(c)], &highPass_[std::size_t(c)]}) {
            if (std::abs(stage->z1) < 1e-30)
                stage->z1 = 0;
        }
    }
    powers_[std::size_t(powersHead_)] = power;
    segmentFill_ = 0;
    // Head and fill count move before updateReadings(), which takes powersHead_ - 1 as the newest
    // segment.
    powersHead_ = (powersHead_ + 1) % kRing;
    powersFilled_ = std::min(powersFilled_ + 1, kRing);
    segments_ += 1;
    updateReadings();
    if (onUpdate)
        onUpdate(readings_.momentary, readings_.shortTerm);
}

void Meter::updateReadings()
{
    const auto mean = [this](int n) {
        double sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += powers_[std::size_t((powersHead_ - i + kRing) % kRing)];
        return sum / n;
    };
    Readings& r = readings_;
    // Four segments make one 400 ms block. From then on each segment offers a new block that
    // shares three segments with the one before.
    if (powersFilled_ < 4) {
        r.momentary = kMinusInfinity;
    } else {
        const double pm = mean(4);
        r.momentary = loudness(pm);
        offer(momentaryGate_, pm);
        r.maxMomentary = std::max(r.maxMomentary, r.momentary);
    }
    // The short-term value is shown early, averaged over what there is, but enters its gate and
    // maximum only once a full 3 s have gathered.
    const double ps = mean(std::min(powersFilled_, kRing));
    r.shortTerm = loudness(ps);
    if (powersFilled_ == kRing) {
        offer(shortTermGate_, ps);
        r.maxShortTerm = std::max(r.maxShortTerm, r.shortTerm);
    }
    // The relative gate lies 10 below the mean of the blocks that passed -70: a mean of -23 gates
    // at -33. It moves with every block, so the integrated value is recomputed from the histogram
    // each time.
    const double threshold = momentaryGate_.blocks == 0
                                 ? kMinusInfinity
                                 : loudness(momentaryGate_.total / double(momentaryGate_.blocks)) - 10;
    r.integrated = gatedLoudness(momentaryGate_, threshold);
    if (shortTermGate_.blocks > 0) {
        // The range uses a gate 20 below the mean, then the distance between the 10th and 95th
        // percentiles, so brief extremes hardly move it.
        const double gate = loudness(shortTermGate_.total / double(shortTermGate_.blocks)) - 20;
        const double low = percentile(shortTermGate_, gate, 0.10);
        const double high = percentile(shortTermGate_, gate, 0.95);
        r.range = std::isfinite(low) && std::isfinite(high) ? std::max(high - low, 0.0) : 0.0;
    }
    // The left and right values cover the last segment only, while the maximum is held until
    // reset. With one channel the right value stays at minus infinity.
    for (int c = 0; c < channels_; ++c) {
        const double peak = decibels(segmentPeaks_[std::size_t(c)]);
        if (c == 0)
            r.truePeakL = peak;
        if (c == 1)
            r.truePeakR = peak;
        r.truePeakMax = std::max(r.truePeakMax, peak);
    }
    // Cleared here and not along with the squares, because the loop above still needs the peaks.
    std::fill(segmentPeaks_.begin(), segmentPeaks_.end(), 0.0f);
    r.seconds = segments_ * 0.1;
}

}  // namespace kvn::loud
