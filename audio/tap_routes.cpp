/*
 * Turns a tap's name into the TapRoute that fillTaps follows for each block. Fixed names and
 * prefixes are tried first, and what remains is read as a row of bus letters.
 */
#include "audio/tap_routes.h"

#include "model/audio_bus_id.h"

#include <optional>

namespace kvn {
namespace {

std::vector<std::string> splitKeys(std::string_view list)
{
    std::vector<std::string> keys;
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma this takes the whole rest; empty keys are dropped, so "a,,b" gives two.
        const std::string_view key = list.substr(0, comma);
        if (!key.empty())
            keys.emplace_back(key);
        if (comma == std::string_view::npos)
            return keys;
        list.remove_prefix(comma + 1);
    }
}

TapRoute parseMixMinus(std::string_view rest)
{
    TapRoute route;
    route.kind = TapRoute::Kind::MixMinus;
    const std::size_t colon = rest.find(':');
    route.names = splitKeys(rest.substr(0, colon));
    const bool hasTarget = colon != std::string_view::npos && colon + 1 < rest.size();
    // "mm:a,b:H" leaves a and b out of the headphones mix; with nothing after the colon, or no
    // colon, the target is the master.
    const char target = hasTarget ? rest[colon + 1] : AudioBusId::Master.letter();
    route.target = target == 'H' ? TapRoute::kHeadphones : AudioBusId::fromLetterOrMaster(target).mixIndex();
    return route;
}

TapRoute busLetters(std::string_view name)
{
    TapRoute route;
    // Characters that are no bus letter are skipped; the order of the letters sets the order of
    // the channel pairs.
    for (const char c : name)
        if (const std::optional<AudioBusId> bus = AudioBusId::fromLetter(c))
            route.buses.push_back(bus->mixIndex());
    return route;
}

}  // namespace

TapRoute parseTapName(std::string_view name)
{
    TapRoute route;
    if (name == "Headphones") {
        route.kind = TapRoute::Kind::Headphones;
    } else if (const std::optional<AudioBusId> bus = AudioBusId::fromTapName(name)) {
        route.buses.push_back(bus->mixIndex());
    } else if (name.starts_with("mm:")) {
        route = parseMixMinus(name.substr(3));
    } else if (name.starts_with("ch:")) {
        route.kind = TapRoute::Kind::Channel;
        // The rest is kept whole, commas included, so there is exactly one name.
        route.names.emplace_back(name.substr(3));
    } else if (name.starts_with("sum:")) {
        route.kind = TapRoute::Kind::Sum;
        route.names = splitKeys(name.substr(4));
    } else {
        route = busLetters(name);
    }
    return route;
}

}  // namespace kvn
