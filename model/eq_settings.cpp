/*
 * Reads and writes the equaliser's settings, accepting two forms of "bands": a list of band
 * records, or the older list of plain gains. The older form becomes ordinary bands while reading,
 * and write knows only the newer one, so settings change form when they are next saved.
 */
#include "model/eq_settings.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(EqBand, enabled, type, freq, gain, q, slope)

namespace {

// The older ten-band graphic equaliser: one gain per fixed centre frequency.
constexpr double kGraphicFrequencies[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

std::vector<EqBand> graphicBands(const Json& gains)
{
    std::vector<EqBand> bands;
    for (size_t i = 0; i < gains.size() && i < 10; ++i) {
        const Json& g = gains[i];
        // A gain of 0 changes nothing and gets no band: the gains 3, 0, -2 give a LowShelf at 31
        // Hz and a Bell at 125 Hz.
        if (!g.is_number() || g.get<double>() == 0.0)
            continue;
        EqBand band;
        band.type = i == 0 ? "LowShelf" : i == 9 ? "HighShelf" : "Bell";
        band.freq = kGraphicFrequencies[i];
        band.gain = g.get<double>();
        band.q = 1.1;
        bands.push_back(band);
    }
    return bands;
}

}  // namespace

void EqSettings::read(const Json& value)
{
    *this = EqSettings{};
    if (!value.is_object())
        return;
    readKey(value, "enabled", enabled);
    readKey(value, "outputGain", outputGain);
    const Json* list = fields::member(value, "bands");
    // The first entry alone decides the form; an empty list takes the other branch.
    if (list && list->is_array() && !list->empty() && (*list)[0].is_number())
        bands = graphicBands(*list);
    else
        readKey(value, "bands", bands);
}

void EqSettings::write(Json& value) const
{
    value = Json::object();
    writeKey(value, "enabled", enabled);
    writeKey(value, "bands", bands);
    writeKey(value, "outputGain", outputGain);
}

void from_json(const Json& j, EqSettings& r) { r.read(j); }
void to_json(Json& j, const EqSettings& r) { r.write(j); }

}  // namespace kvn
