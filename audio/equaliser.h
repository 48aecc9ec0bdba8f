#pragma once
#include "audio/biquad.h"
#include "model/eq_settings.h"

#include <array>
#include <string>
#include <vector>

namespace kvn {

// The sections of one band and their running states.
struct BandFilter {
    static constexpr int kMaxSections = 4;  // a 48 dB per octave cut

    // Designs the band's sections (at most four) with zero states. A band
    // whose settings give non-finite coefficients passes the signal unchanged.
    void design(const EqBand& band, double sampleRate);
    // Mix thread: runs every section over the block in place.
    void process(float* left, float* right, int frames);

    std::array<BiquadSection, kMaxSections> sections{};
    std::array<SectionState, kMaxSections> states{};
    int sectionCount = 0;
};

// The parametric equaliser of a strip, an extra channel pair or a bus.
// Configured and run on the audio mix thread only.
class EqProcessor {
public:
    EqProcessor();

    // Takes over new settings. While the band layout (count, types, slopes)
    // stays the same, the filters take the new coefficients in place and keep
    // their states, so moving a band while audio runs does not click; a new
    // layout restarts every filter from silence. Allocates only when the
    // processor meets more bands than ever before.
    void configure(const EqSettings& settings);

    // Filters a block in place; nothing at all (output gain included) while
    // disabled.
    void process(float* left, float* right, int frames);

    bool enabled() const { return enabled_; }
    float outputGain() const { return outputGain_; }  // linear
    const std::vector<BandFilter>& filters() const { return filters_; }

private:
    struct BandLayout {
        BandType type;
        int slope;
    };
    bool sameLayout(const std::vector<EqBand>& bands) const;

    bool enabled_ = false;
    float outputGain_ = 1.0f;
    std::vector<BandFilter> filters_;    // one per enabled band, in band order
    std::vector<BandLayout> lastBands_;  // the layout of the last configuration
};

// GUI thread (the equaliser editor): the magnitude response in dB of one band
// (designed at 48 kHz whether or not it is enabled; −180 for a null) and of
// the whole equaliser (output gain plus every enabled band; the equaliser's
// own enabled flag is left to the caller).
double eqBandResponseDb(const EqBand& band, double freqHz);
double eqResponseDb(const EqSettings& settings, double freqHz);

}  // namespace kvn
