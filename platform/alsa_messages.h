#pragma once
// The ALSA library prints its own errors (a machine without a sound card
// gets a screenful while the devices are listed). These functions catch them
// instead, so the log gets one line saying what the library had to say.
#include <string>

namespace kvn {

// Sends the library's error output here from now on. Idempotent; any thread.
void catchAlsaMessages();

// One line for the log about the messages caught since the last call ("ALSA
// library: 18 messages while listing sound devices, the first: cannot
// find card '0'"), empty when there were none or when a line for the same
// step and first message was given before. `during` says what ran. Any
// thread.
std::string takeAlsaMessages(const std::string& during);

}  // namespace kvn
