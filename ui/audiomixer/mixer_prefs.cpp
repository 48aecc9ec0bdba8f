/*
 * Reads and writes the mixer's preference object and derives the sizes and bus facts that depend
 * on the settings. Readers check the JSON type before converting, so a malformed entry falls back
 * to a default; writers go through setMixerPref.
 */
#include "ui/audiomixer/mixer_prefs.h"

#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace kvn {

namespace {
const char* const kPrefsKey = "audioMixer";
}  // namespace

Json mixerPrefs(const AppSettings& settings)
{
    const Json& ext = settings.ext.object();
    const auto found = ext.find(kPrefsKey);
    if (found != ext.end() && found->is_object())
        return *found;
    return Json::object();
}

void setMixerPref(Store& store, const std::string& key, const Json& value)
{
    // The whole object is copied, changed and put back, so the other keys survive; a stored value
    // that was not an object is replaced by one holding just this key.
    Json prefs = mixerPrefs(store.settings);
    prefs[key] = value;
    store.patchSettings([&](AppSettings& settings) { settings.ext.editObject()[kPrefsKey] = prefs; });
}

bool stripCollapsedPref(const AppSettings& settings, const std::string& stripName)
{
    const Json prefs = mixerPrefs(settings);
    const auto collapsed = prefs.find("collapsed");
    if (collapsed == prefs.end() || !collapsed->is_object())
        return false;
    const auto entry = collapsed->find(stripName);
    // The type test must come before get, which throws on a value that is not a boolean.
    return entry != collapsed->end() && entry->is_boolean() && entry->get<bool>();
}

QString mixerStripSize(const AppSettings& settings)
{
    const Json prefs = mixerPrefs(settings);
    const auto size = prefs.find("stripSize");
    if (size == prefs.end() || !size->is_string())
        return QStringLiteral("Compact");
    return QString::fromStdString(size->get<std::string>());
}

void setMixerStripSize(Store& store, const QString& size)
{
    setMixerPref(store, "stripSize", Json(size.toStdString()));
}

double mixerScale(const QString& stripSize)
{
    return stripSize == QStringLiteral("Large") ? 1.35 : 1.0;
}

int scaled(double x, double scale)
{
    // At scale 1.35, 20 becomes 27 and 5 becomes 7 (from 6.75).
    return int(std::lround(x * scale));
}

bool busHasOutput(const AppSettings& settings, char letter)
{
    const AudioBusId bus = AudioBusId::busFromLetterOrA(letter);
    const std::string& device = settings.audioOutputs.output(bus).device;
    return !device.empty() && device != "None";
}

bool twoRowBusButtons(const AppSettings& settings)
{
    if (!settings.audioOutputs.showAllBusButtons)
        return false;
    int routed = 0;
    for (const AudioBusId bus : kAudioBuses)
        routed += busHasOutput(settings, bus.letter()) ? 1 : 0;
    // Buses A to C routed give 3 and keep one row; a fourth gives two.
    return routed > 3;
}

}  // namespace kvn
