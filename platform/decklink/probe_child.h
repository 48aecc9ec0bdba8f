#pragma once
// The child side of the DeckLink driver probe. A parent that fears a hung
// driver starts the program as exactly "<program> --decklink-probe" and
// reads its standard output: "\nKVN-DECKLINK loaded\n" before the driver is
// touched, then "\nKVN-DECKLINK ok\n" or "\nKVN-DECKLINK none\n" once the
// iterator was (or was not) created. A child that stops after the first
// line hung in the driver.
#include <string_view>

namespace kvn {

// Runs from a static initialiser of the program, before main: in probe
// mode it answers and ends the process at once (exit code 0, no exit
// handlers, the iterator never released); otherwise it returns.
void decklinkProbeMain();

namespace decklink {
// The process's arguments (as /proc/self/cmdline holds them, each ended by
// a NUL) ask for probe mode: exactly two, the second "--decklink-probe".
bool isProbeCommandLine(std::string_view arguments);
}  // namespace decklink

}  // namespace kvn
