#pragma once
#include "model/json.h"

#include <string>
#include <vector>

namespace kvn {

// One band of the parametric equaliser. The defaults are those of a band
// read from JSON without the key.
struct EqBand {
    bool enabled = true;
    std::string type = "Bell";  // Bell, LowShelf, HighShelf, LowCut, HighCut, Notch, BandPass, TiltShelf
    double freq = 1000.0;       // Hz
    double gain = 0.0;          // dB
    double q = 0.71;
    int slope = 12;  // dB per octave

    bool operator==(const EqBand&) const = default;
};
KVN_DECLARE_RECORD(EqBand);

// The parametric equaliser of an input strip or of a master/bus chain ("eq").
struct EqSettings {
    bool enabled = false;
    std::vector<EqBand> bands;
    double outputGain = 0.0;  // dB

    // Starts from the defaults whatever the value; then takes the members of
    // an object, also the older form whose "bands" are ten graphic-EQ gains.
    void read(const Json& value);
    void write(Json& value) const;

    bool operator==(const EqSettings&) const = default;
};
KVN_DECLARE_RECORD(EqSettings);

}  // namespace kvn
