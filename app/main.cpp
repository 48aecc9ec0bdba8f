#include "app/startup.h"
#include "platform/decklink/probe_child.h"

// Started as the DeckLink driver probe, the program answers and ends here,
// before anything else of it runs.
static const bool kDecklinkProbe = (kvn::decklinkProbeMain(), true);

int main(int argc, char** argv)
{
    return kvn::runKavren(argc, argv);
}
