#pragma once
// The address space under "/kvn/": the table of concrete addresses that
// patterns expand over, what each address asks for (osc_dispatch.cpp), and
// the argument readers behind it. What the server does with a request is
// OscServer::dispatch (osc_handling.cpp).
#include "model/function_call.h"
#include "remote/osc/osc_codec.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
struct ProductionState;
}

namespace kvn::osc {

// What one concrete address asks of the server.
struct OscRequest {
    enum class Kind { Nothing, Call, State, Ping, Subscribe, Unsubscribe };
    Kind kind = Kind::Nothing;    // Nothing: the state asked for is there already
    std::optional<FunctionCall> call;  // Kind::Call
    std::uint16_t port = 0;       // (Un)subscribe: the port given; 0 for the sender's own
};
// The request of `address` with `args` on `show`; throws kvn::ApiError with
// the address space's text ("Unknown address", "Missing volume", ...).
// Pure; any thread.
OscRequest requestFor(const std::string& address, const std::vector<OscArg>& args, const ProductionState& show);

// The addresses of `table` a pattern reaches; none, and refused, when it
// matches any address that is not read-only.
struct PatternTargets {
    std::vector<std::string> addresses;
    bool refused = false;
};
PatternTargets patternTargets(std::string_view pattern, const std::vector<std::string>& table);

// Fixed addresses, transitions, overlays, buses, 11 per input, then
// "/kvn/function/<Name>" per catalogue entry; built anew each call. GUI thread.
std::vector<std::string> addressTable();
// The addresses a pattern may expand to: those that change nothing
// ("/kvn/ping", "/kvn/state"). A pattern matching any other is refused
// whole with kPatternRefusal.
bool readOnlyAddress(std::string_view address);
inline constexpr std::string_view kPatternRefusal =
    "A pattern reaches only /kvn/ping and /kvn/state: send each other address itself";
// The address without its first character cut at every "/"; empty parts stay.
std::vector<std::string> splitAddress(std::string_view address);

// The argument at `index`, or null when past the end or nil (N).
const OscArg* argAt(const std::vector<OscArg>& args, std::size_t index);
// On/off: absent flips `current`; the text "on" counts as 1.
bool argBool(const std::vector<OscArg>& args, std::size_t index, bool current);
// Numbers rounded to an integer (halves away from zero); other tags as plain text.
std::string argInputText(const OscArg& arg);
// Texts unchanged; f/d at most 1 scaled by 100; limited to 0..100, two decimals.
std::string argVolumeText(const OscArg& arg);

}  // namespace kvn::osc
