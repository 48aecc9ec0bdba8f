// The studio clock's options in the settings' ext "studioClock", and its
// colours.
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/showctl/lenient_json.h"
#include "production/showctl/studio_clock.h"

#include <memory>

namespace kvn::showctl {

namespace {

// Keeps the clock's options as one JSON object under this key and turns colour names into colours.
// Loading compares the stored JSON with the last one parsed, and updating builds on loading, so an
// edit starts from the stored values and the next load notices the change by itself.
constexpr const char* kOptionsKey = "studioClock";

struct NamedColour {
    const char* name;
    const char* colour;
};

constexpr NamedColour kColours[] = {
    {"Green", "#2BE35A"}, {"Blue", "#2FA8FF"}, {"Amber", "#FFB000"}, {"White", "#F0F0F0"}};
constexpr const char* kRed = "#FF2D1F";

ClockOptions parse(const Json& value)
{
    ClockOptions options;
    if (!value.is_object())
        return options;
    const auto text = [](const Json& v) { return v.is_string(); };
    const auto flag = [](const Json& v) { return v.is_boolean(); };
    readKey(value, "style", options.style, text);
    readKey(value, "colour", options.colour, text);
    readKey(value, "h24", options.h24, flag);
    readKey(value, "secondHand", options.secondHand, flag);
    return options;
}

}  // namespace

QColor clockColour(const std::string& name)
{
    for (const NamedColour& c : kColours)
        if (name == c.name)
            return QColor(c.colour);
    return QColor(kRed);
}

QColor dimColour(const QColor& colour)
{
    // Integer division keeps a trace of the hue and the 8 lifts it off black: red (255, 45, 31)
    // becomes (44, 14, 12).
    return QColor(colour.red() / 7 + 8, colour.green() / 7 + 8, colour.blue() / 7 + 8);
}

ClockOptions loadClockOptions(const Store& store)
{
    static std::unique_ptr<Json> cachedJson;
    static ClockOptions cached;
    const Json value = settingsExt(store, kOptionsKey);
    // The cache is shared by every caller and has no lock. Comparing whole values means no one has
    // to invalidate it after a write.
    if (!cachedJson || *cachedJson != value) {
        cached = parse(value);
        cachedJson = std::make_unique<Json>(value);
    }
    return cached;
}

void updateClockOptions(Store& store, const std::function<void(ClockOptions&)>& change)
{
    // The change works on a copy, so the cached options stay in step with the JSON they came from.
    ClockOptions options = loadClockOptions(store);
    change(options);
    setSettingsExt(store, kOptionsKey,
                   Json{{"style", options.style},
                        {"colour", options.colour},
                        {"h24", options.h24},
                        {"secondHand", options.secondHand}});
}

}  // namespace kvn::showctl
