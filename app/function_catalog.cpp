/*
 * Keeps a sorted copy of the registered functions that are not hidden and answers lookups from it.
 * Reads of that copy go through catalogue(), which compares its stored revision with the
 * registry's and refills the records and the name map together when they differ. Descriptions try
 * the texts derived from a name before the registered help, and the mix test and the "All" listing
 * also draw on the transition effects table.
 */
#include "app/function_catalog.h"

#include "app/function_listing.h"
#include "model/audio_bus_id.h"
#include "model/text.h"
#include "model/json.h"
#include "model/function_registry.h"
#include "model/option_tables.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn {

namespace {
// The listed registrations in table order, read again whenever the
// registry changed.
struct Catalogue {
    // Starts at the largest value so that the first comparison in catalogue() sees a difference
    // and fills the copy, even if the registry's counter is still 0.
    std::uint64_t revision = std::numeric_limits<std::uint64_t>::max();
    std::vector<FunctionInfo> records;
    std::map<std::string, std::string> names;
};

void read(Catalogue& c, const FunctionRegistry& registry)
{
    struct Ranked {
        std::size_t rank;
        const FunctionRegistration* function;
    };
    std::vector<Ranked> ranked;
    for (const FunctionRegistration& function : registry.functions())
        if (function.role != FunctionRole::Hidden)
            ranked.push_back({functionListingRank(function.name), &function});
    // Names missing from the built-in table all share the rank kUnlistedFunction, so only a stable
    // sort keeps them in registration order behind the listed ones.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    c.records.clear();
    c.names.clear();
    for (const Ranked& entry : ranked) {
        const FunctionRegistration& function = *entry.function;
        c.records.push_back({function.name, function.category, function.help});
        // emplace keeps the first entry, so of two names that differ only in case the better
        // ranked one becomes the canonical spelling, while the records hold both.
        c.names.emplace(lower(function.name), function.name);
    }
    c.revision = registry.revision();
}

// Guards the catalogue's reads again: canonicalFunctionName is asked
// beside the GUI thread too (macros read by an import's reader).
std::mutex& catalogueMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The lock covers only the check and the refill. The returned reference outlives it, and a refill
// clears both containers, so no caller may hold on to their elements across a registration.
const Catalogue& catalogue()
{
    static Catalogue instance;
    std::lock_guard lock(catalogueMutex());
    const FunctionRegistry& registry = functionRegistry();
    if (instance.revision != registry.revision())
        read(instance, registry);
    return instance;
}

const std::vector<std::string>& transitionEffectNames()
{
    static const std::vector<std::string> names(transitionEffects.begin(), transitionEffects.end());
    return names;
}

}  // namespace

const std::vector<FunctionInfo>& functionCatalog() { return catalogue().records; }

const std::map<std::string, std::string>& functionNameMap() { return catalogue().names; }

std::string canonicalFunctionName(std::string_view name)
{
    // functionNameMap() takes the same non-recursive mutex and releases it before returning, so it
    // has to be called before the lock below; the other order would deadlock.
    const auto& map = functionNameMap();
    std::lock_guard lock(catalogueMutex());
    const auto it = map.find(lower(name));
    return it == map.end() ? std::string(name) : it->second;
}

std::string familyDescription(std::string_view name)
{
    // The prefix is 12 bytes, so a longer name has a byte at 12 and substr(13) is at worst empty.
    // "OverlayInput3In" gives channel 3 and rest "In"; "OverlayInput3Zoom" fits no form and
    // returns empty, which sends functionDescription() on to the registered help.
    if (name.size() > 12 && name.starts_with("OverlayInput")) {
        const std::string channel(1, name[12]);
        const std::string_view rest = name.substr(13);
        if (rest == "In")
            return "Transition the Input into Overlay " + channel + ".";
        if (rest == "Out")
            return "Transition Overlay " + channel + " out.";
        if (rest.empty())
            return "Toggle the Input on or off as Overlay " + channel + ".";
        return {};
    }
    const bool master = name == "SetMasterDelay";
    // "SetBusADelay" is 6 + 1 + 5 = 12 bytes, so the length test leaves exactly one byte, name[6],
    // between prefix and suffix.
    const std::optional<AudioBusId> bus = name.size() == 12 && name.starts_with("SetBus") && name.ends_with("Delay")
                                              ? AudioBusId::fromLetter(name[6])
                                              : std::nullopt;
    if (!master && (!bus || bus->isMaster()))
        return {};
    const std::string who = master ? std::string("the Master") : bus->displayName();
    const std::string_view tail = master ? "" : ", its Send To Master";
    return "Delay everything " + who + " sends out (its audio output, recordings, streams and other outputs that take it" +
           std::string(tail) +
           "); its meters, Solo and the headphones stay live (Kavren). Value = milliseconds 0-2000, +/- for relative.";
}

std::string functionDescription(std::string_view name)
{
    if (std::string family = familyDescription(name); !family.empty())
        return family;
    for (const FunctionInfo& info : functionCatalog())
        if (info.name == name)
            return info.description;
    return {};
}

bool functionUsesMix(std::string_view name)
{
    static const std::set<std::string, std::less<>> mixNames = [] {
        std::set<std::string, std::less<>> out{"CutDirect", "SetFader", "PreviewInput", "ActiveInput",
                                               "PreviewInputNext", "PreviewInputPrevious"};
        for (int n = 1; n <= 8; ++n) {
            if (n <= 4)
                out.insert("Transition" + std::to_string(n));
            out.insert("Stinger" + std::to_string(n));
        }
        return out;
    }();
    // The spelling is settled first, so "cutdirect" counts as CutDirect once that function is
    // registered; the comparisons after it are exact.
    const std::string canonical = canonicalFunctionName(name);
    const auto& effects = transitionEffectNames();
    return mixNames.count(canonical) || std::find(effects.begin(), effects.end(), canonical) != effects.end();
}

std::vector<std::string> functionsInCategory(std::string_view category)
{
    std::vector<std::string> out;
    if (category == "All") {
        const auto& effects = transitionEffectNames();
        std::vector<std::string> rest;
        for (const FunctionInfo& info : functionCatalog())
            if (std::find(effects.begin(), effects.end(), info.name) == effects.end())
                rest.push_back(info.name);
        // Byte order after ASCII lower-casing (std::string compares bytes
        // unsigned); a prefix sorts first.
        std::stable_sort(rest.begin(), rest.end(),
                         [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
        // The effects come from the option table, not the catalogue, so they are listed even where
        // no registration has that name.
        out = effects;
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
    for (const FunctionInfo& info : functionCatalog())
        if (info.category == category)
            out.push_back(info.name);
    return out;
}

std::string functionCatalogJson()
{
    Json list = Json::array();
    for (const FunctionInfo& info : functionCatalog())
        list.push_back({{"name", info.name}, {"category", info.category}, {"description", info.description}});
    return dumpJson(list);
}

}  // namespace kvn
