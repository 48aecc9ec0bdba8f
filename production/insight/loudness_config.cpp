/*
 * Keeps the loudness settings as one record in the settings' extension data, and turns typed names
 * of mixes into tap names and tap names into labels. Loading lays the stored members over the
 * defaults and then repairs the source, the tolerance and the history length; saving writes the
 * record as given, so the checks happen on reading. The preset table is not consulted by either:
 * the stored target and limit count by themselves, whatever preset is named beside them.
 */
#include "production/insight/loudness_config.h"

#include "model/audio_bus_id.h"
#include "model/json.h"
#include "model/json_fields.h"
#include "model/settings_ext.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kvn {

namespace {

const char* const kKey = "loudness";

}  // namespace

const std::vector<LoudnessPreset>& loudnessPresets()
{
    static const std::vector<LoudnessPreset> presets = {
        {"EBU R128", "EBU R128 (-23 LUFS)", -23, -1},
        {"ATSC A/85", "ATSC A/85 (-24 LKFS)", -24, -2},
        {"Streaming", "Streaming (-14 LUFS)", -14, -1},
        {"Podcast / Apple", "Podcast / Apple (-16 LUFS)", -16, -1},
        {"Netflix", "Netflix (-27 LKFS)", -27, -2},
        {"Custom", "Custom", -23, -1},
    };
    return presets;
}

LoudnessConfig loadLoudnessConfig(const Store& store)
{
    LoudnessConfig c;
    const Json stored = settingsExt(store, kKey);
    // Anything but an object leaves all the defaults in place.
    if (stored.is_object()) {
        readKey(stored, "source", c.source);
        readKey(stored, "preset", c.preset);
        readKey(stored, "target", c.target);
        readKey(stored, "tpLimit", c.tpLimit);
        readKey(stored, "tolerance", c.tolerance);
        readKey(stored, "statusBar", c.statusBar);
        readKey(stored, "statusValue", c.statusValue);
        readKey(stored, "scale", c.scale);
        readKey(stored, "historyMin", c.historyMin);
    }
    if (normaliseLoudnessSource(c.source).empty())
        c.source = "Master";
    // A NaN tolerance would pass a clamp unchanged and colour everything "off".
    c.tolerance = std::isfinite(c.tolerance) ? std::clamp(c.tolerance, 0.1, 10.0) : 1.0;
    c.historyMin = std::clamp(c.historyMin, 1, 60);
    return c;
}

void saveLoudnessConfig(Store& store, const LoudnessConfig& c)
{
    setSettingsExt(store, kKey,
                   Json{{"source", c.source},
                        {"preset", c.preset},
                        {"target", c.target},
                        {"tpLimit", c.tpLimit},
                        {"tolerance", c.tolerance},
                        {"statusBar", c.statusBar},
                        {"statusValue", c.statusValue},
                        {"scale", c.scale},
                        {"historyMin", c.historyMin}});
}

// " bus b " becomes "BUSB", then "B", then the tap name of that bus. "Bus" alone ends up empty
// after the prefix is cut and is refused, unlike an empty name, which means the master.
std::string normaliseLoudnessSource(const std::string& name)
{
    std::string s;
    for (const char ch : name)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            s += char(std::toupper(static_cast<unsigned char>(ch)));
    if (s.empty() || s == "MASTER" || s == "M")
        return AudioBusId::Master.tapName();
    if (s.starts_with("BUS"))
        s.erase(0, 3);
    if (s.size() != 1)
        return {};
    const std::optional<AudioBusId> bus = AudioBusId::fromLetter(s[0]);
    // The master is reached only through the names tested above, not as a bus letter.
    if (!bus || bus->isMaster())
        return {};
    return bus->tapName();
}

std::string loudnessSourceLabel(const std::string& source)
{
    if (source.size() == 4 && source.starts_with("Bus")) {
        if (const std::optional<AudioBusId> bus = AudioBusId::fromTapName(source))
            if (!bus->isMaster())
                return bus->displayName();
        // Reached when the lookup gives no ordinary bus; the letter is then shown as it stands.
        return "Bus " + source.substr(3);
    }
    return AudioBusId::Master.displayName();
}

}  // namespace kvn
