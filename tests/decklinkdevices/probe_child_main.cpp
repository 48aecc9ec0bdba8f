// This test program is also the driver probe's child: started as exactly
// "<program> --decklink-probe" it answers as the program does, before main.
#include "platform/decklink/probe_child.h"

[[maybe_unused]] static const bool kProbeChild = (kvn::decklinkProbeMain(), true);
