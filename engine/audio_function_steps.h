#pragma once
// Steps the bus, master and input audio functions share.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// What a switching function does to its flag: no suffix toggles it, the
// "On" and "Off" suffixes set it (true or false as the flag reads).
enum class FlagChange { Toggle, SetTrue, SetFalse };
void applyFlagChange(bool& flag, FlagChange change);

// A level read from a value text: `fallback` when the text is empty or holds
// no number; none when it holds a number that is not finite ("nan", "inf",
// "1e999"), which changes nothing rather than reaching the mix.
std::optional<double> levelOr(std::string_view text, double fallback);
// Such a number in a value text: the level functions then change nothing.
bool holdsNonFiniteNumber(std::string_view value);

// The level and duration of a volume fade, from a value "level,ms": the
// level as levelOr with 0 (none: no fade), the duration 1000 ms unless given.
struct FadeRequest {
    std::optional<double> level;
    double durationMs = 1000;
};
FadeRequest fadeRequestOf(std::string_view value);

}  // namespace kvn
