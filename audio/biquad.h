#pragma once
#include <string_view>

namespace kvn {

// One second-order section normalised to a0 = 1; a first-order section has
// b2 = a2 = 0.
struct BiquadSection {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Transposed-direct-form-II memory of one section for both channels.
struct SectionState {
    double s1Left = 0.0, s1Right = 0.0, s2Left = 0.0, s2Right = 0.0;
};

// Equaliser band types by their "type" text; any other text is a unity band.
enum class BandType { Bell, LowShelf, HighShelf, TiltShelf, LowCut, HighCut, Notch, BandPass, Unity };
BandType bandTypeFromText(std::string_view type);

// The design frequency of a band: freq limited to 10 Hz .. 0.49 × sampleRate.
double designFrequency(double freq, double sampleRate);

// Audio-EQ-cookbook section of a band type ("Bell", "LowShelf", "HighShelf",
// "HighCut", "LowCut", "Notch", "BandPass"; any other text: unity). Gain does
// not enter the cut, notch and band-pass formulas; q below 0.025 counts as 0.025.
BiquadSection biquadFor(std::string_view type, double freq, double gainDb, double q, double sampleRate);
BiquadSection biquadFor(BandType type, double freq, double gainDb, double q, double sampleRate);

// The first-order section of the 6 and 18 dB per octave cuts.
BiquadSection firstOrderCut(bool lowCut, double freq, double sampleRate);

// |H(e^jw)| of one section at a frequency.
double sectionMagnitude(const BiquadSection& section, double freqHz, double sampleRate);

// Mix thread: filters a block of both channels in place in double precision.
// Non-finite input samples are read as silence, a state that overflows is
// reset, states below 1e-20 are flushed to 0, and the output is finite.
void runSection(const BiquadSection& section, SectionState& state, float* left, float* right, int frames);

}  // namespace kvn
