#pragma once
// No Video Call input is open to every guest unless this machine's user
// chose that in the window: an input that a show brings from elsewhere (a
// preset opened at a caller's request past this user, or a file another
// account wrote) and that hosts calls without a password gets a random one
// (model/input_select_rules.h, newCallPassword), and keeps with it why, for
// the Call Manager to say so. GUI thread (any, for the pure parts).
#include <string>

namespace kvn {

struct InputState;
struct ProductionState;

// What the Call Manager says of such a password: "Random password given:
// <why>".
inline constexpr const char* kPasswordGivenText = "Random password given: ";
inline constexpr const char* kGivenForElsewhere = "the preset was opened at the request of a caller from elsewhere";
inline constexpr const char* kGivenForOthersFile = "the preset is another account's file";

// Whether the input hosts guest calls: a Video Call input that does not
// call another host.
bool hostsGuestCalls(const InputState& input);

// Gives each input of `show` that hosts calls without a password a random
// one, `because` kept with it (CallSource::passwordGiven); how many.
int giveCallPasswords(ProductionState& show, const std::string& because);

}  // namespace kvn
