// What the start reads after a run that did not quit: the crash journal
// ("vst3-running") and the held plug-ins ("vst3-held.json"), both in the
// data folder; neither may bring more than its entries, and the held list
// reads back as itself.
#include "audio/vst/crash_journal.h"
#include "audio/vst/plugin_holds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::vst;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CrashNotes notes = readCrashNotes(bytes);
    if (notes.entries.size() > 256 || pluginsToHold(notes).size() > notes.entries.size())
        std::abort();
    const std::vector<PluginHold> holds = readHolds(bytes);
    if (readHolds(holdsText(holds)) != holds)
        std::abort();
    return 0;
}
