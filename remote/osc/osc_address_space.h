#pragma once
// The address space under "/kvn/": the table of concrete addresses that
// patterns expand over, and the argument readers of the dispatcher
// (OscServer::dispatch in osc_dispatch.cpp).
#include "remote/osc/osc_codec.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvn::osc {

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
