/*
 * Turns equaliser settings into chains of filter sections, runs audio through them and computes
 * their response curve. BandFilter::design maps one band to one to four sections; configure does
 * this for the enabled bands and decides whether the running states survive, and process then runs
 * the filters in series with the output gain last. The response functions design their own
 * temporary filters with the same code, so they share no state with a running processor.
 */
#include "audio/equaliser.h"

#include "audio/audio_format.h"
#include "audio/finite_samples.h"

#include <cmath>

namespace kvn {
namespace {

constexpr double kButterworthQ = 0.7071;

// The cascades of the steep cuts: Butterworth Q values of orders 4, 6 and 8;
// the band's own q (relative to 0.7071) scales only the last, most resonant
// section. 0 marks the first-order section of the odd slopes.
struct CutCascade {
    int slope;
    int count;
    double q[BandFilter::kMaxSections];
    double qScale;  // multiplies q / 0.7071 for the last section
};
// The 0 in a last place is a filler, since design computes that section's Q from qScale. At slope
// 24 a band q of 0.7071 gives 1.3066, and twice that q gives 2.6132.
constexpr CutCascade kCutCascades[] = {
    {6, 1, {0}, 0.0},
    {18, 2, {0, 0}, 1.0},
    {24, 2, {0.5412, 0}, 1.3066},
    {36, 3, {0.5176, 0.7071, 0}, 1.9319},
    {48, 4, {0.5098, 0.6013, 0.9, 0}, 2.5629},
};

const CutCascade* cascadeFor(int slope)
{
    for (const CutCascade& cascade : kCutCascades)
        if (cascade.slope == slope)
            return &cascade;
    return nullptr;  // 12 and any unlisted slope: one section with the band's q
}

bool finite(const BiquadSection& s)
{
    return std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.a1)
           && std::isfinite(s.a2);
}

}  // namespace

// Also clears the states, so a caller that wants to keep them has to design into another object.
// add does not check for room: a new cascade may not have more than kMaxSections sections.
void BandFilter::design(const EqBand& band, double sampleRate)
{
    const BandType type = bandTypeFromText(band.type);
    states = {};
    sectionCount = 0;
    auto add = [&](const BiquadSection& section) { sections[sectionCount++] = section; };

    if (type == BandType::LowCut || type == BandType::HighCut) {
        const bool lowCut = type == BandType::LowCut;
        const CutCascade* cascade = cascadeFor(band.slope);
        if (!cascade) {
            add(biquadFor(type, band.freq, band.gain, band.q, sampleRate));
        } else {
            for (int i = 0; i < cascade->count; ++i) {
                const bool last = i == cascade->count - 1;
                // Slopes 6 and 18 leave a remainder of 6 and start with a first-order section; 24,
                // 36 and 48 consist of second-order sections alone.
                if (cascade->slope % 12 != 0 && i == 0)
                    add(firstOrderCut(lowCut, band.freq, sampleRate));
                else
                    add(biquadFor(type, band.freq, band.gain,
                                  last ? cascade->qScale * band.q / kButterworthQ : cascade->q[i], sampleRate));
            }
        }
    } else if (type == BandType::TiltShelf) {
        // Each shelf takes half the gain with opposite sign: a gain of 6 gives -3 on the low side
        // and +3 on the high side. The band's own q plays no part here.
        add(biquadFor(BandType::LowShelf, band.freq, -band.gain * 0.5, 0.5, sampleRate));
        add(biquadFor(BandType::HighShelf, band.freq, band.gain * 0.5, 0.5, sampleRate));
    } else {
        add(biquadFor(type, band.freq, band.gain, band.q, sampleRate));
    }

    // NaN or infinite settings (or a gain beyond double range) would poison
    // the states: such a band passes the signal unchanged.
    for (int i = 0; i < sectionCount; ++i)
        if (!finite(sections[i]))
            sections[i] = BiquadSection{};
}

void BandFilter::process(float* left, float* right, int frames)
{
    for (int i = 0; i < sectionCount; ++i)
        runSection(sections[i], states[i], left, right, frames);
}

EqProcessor::EqProcessor()
{
    // Up to 16 bands fit before configure has to grow either vector.
    filters_.reserve(16);
    lastBands_.reserve(16);
}

// Compares disabled bands as well, position by position; frequency, gain, q and the enabled flag
// are left out.
bool EqProcessor::sameLayout(const std::vector<EqBand>& bands) const
{
    if (bands.size() != lastBands_.size())
        return false;
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (bandTypeFromText(bands[i].type) != lastBands_[i].type || bands[i].slope != lastBands_[i].slope)
            return false;
    return true;
}

void EqProcessor::configure(const EqSettings& settings)
{
    enabled_ = settings.enabled;
    outputGain_ = float(std::pow(10.0, finiteOr(settings.outputGain, 0.0) / 20.0));
    // Catches a finite setting whose factor does not fit a float: 800 dB would be 10^40.
    if (!std::isfinite(outputGain_))
        outputGain_ = 1.0f;

    std::size_t enabledBands = 0;
    for (const EqBand& band : settings.bands)
        enabledBands += band.enabled ? 1 : 0;
    // Switching a single band on or off leaves the layout equal but changes the count, so it takes
    // the restart path.
    const bool keepStates = sameLayout(settings.bands) && enabledBands == filters_.size();

    if (keepStates) {
        std::size_t next = 0;
        for (const EqBand& band : settings.bands) {
            if (!band.enabled)
                continue;
            BandFilter& filter = filters_[next++];
            // Designed on the side because design zeroes the states; only the sections and their
            // count are copied over.
            BandFilter fresh;
            fresh.design(band, kSampleRate);
            // States belong to sections one to one, so they cannot carry over to a different
            // number of sections.
            if (fresh.sectionCount != filter.sectionCount)
                filter.states = {};
            filter.sections = fresh.sections;
            filter.sectionCount = fresh.sectionCount;
        }
    } else {
        filters_.resize(enabledBands);
        std::size_t next = 0;
        for (const EqBand& band : settings.bands)
            if (band.enabled)
                filters_[next++].design(band, kSampleRate);
    }

    // Updated only now, since sameLayout above needs the previous layout.
    lastBands_.clear();
    for (const EqBand& band : settings.bands)
        lastBands_.push_back({bandTypeFromText(band.type), band.slope});
}

void EqProcessor::process(float* left, float* right, int frames)
{
    if (!enabled_)
        return;
    for (BandFilter& filter : filters_)
        filter.process(left, right, frames);
    // At exactly unity the loop is skipped; otherwise a product beyond float range saturates
    // instead of becoming infinite.
    if (outputGain_ != 1.0f) {
        for (int i = 0; i < frames; ++i) {
            left[i] = toFiniteFloat(double(left[i]) * outputGain_);
            right[i] = toFiniteFloat(double(right[i]) * outputGain_);
        }
    }
}

double eqBandResponseDb(const EqBand& band, double freqHz)
{
    BandFilter filter;
    filter.design(band, kSampleRate);
    if (filter.sectionCount == 0)
        return 0.0;
    // Sections in series multiply: two of magnitude 0.5 give 0.25, about -12 dB. The floor below
    // meets the curve, as 1e-9 is exactly -180 dB, and keeps log10 away from zero.
    double magnitude = 1.0;
    for (int i = 0; i < filter.sectionCount; ++i)
        magnitude *= sectionMagnitude(filter.sections[i], freqHz, kSampleRate);
    return magnitude <= 1e-9 ? -180.0 : 20.0 * std::log10(magnitude);
}

double eqResponseDb(const EqSettings& settings, double freqHz)
{
    double db = settings.outputGain;
    for (const EqBand& band : settings.bands)
        if (band.enabled)
            db += eqBandResponseDb(band, freqHz);
    return db;
}

}  // namespace kvn
