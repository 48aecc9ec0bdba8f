#include "audio/tap_routes.h"

#include <algorithm>

namespace kvn {
namespace {

// The mix-configuration bus index of a letter M or A to G, or -1.
int letterBus(char letter)
{
    if (letter == 'M')
        return 0;
    return letter >= 'A' && letter <= 'G' ? letter - 'A' + 1 : -1;
}

std::vector<std::string> splitKeys(std::string_view list)
{
    std::vector<std::string> keys;
    while (true) {
        const std::size_t comma = list.find(',');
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
    const char target = colon != std::string_view::npos && colon + 1 < rest.size() ? rest[colon + 1] : 'M';
    route.target = target == 'H' ? TapRoute::kHeadphones : std::max(letterBus(target), 0);
    return route;
}

TapRoute busLetters(std::string_view name)
{
    TapRoute route;
    if (name == "Master") {
        route.buses.push_back(0);
        return route;
    }
    for (const char c : name)
        if (const int bus = letterBus(c); bus >= 0)
            route.buses.push_back(bus);
    return route;
}

}  // namespace

TapRoute parseTapName(std::string_view name)
{
    TapRoute route;
    if (name == "Headphones") {
        route.kind = TapRoute::Kind::Headphones;
    } else if (name.size() == 4 && name.starts_with("Bus")) {
        route.buses.push_back(std::max(letterBus(name[3]), 0));
    } else if (name.starts_with("mm:")) {
        route = parseMixMinus(name.substr(3));
    } else if (name.starts_with("ch:")) {
        route.kind = TapRoute::Kind::Channel;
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
