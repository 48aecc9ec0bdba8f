// What a Zoom plug-in prints to "--caps", from any bytes: the probe's
// answer. Nothing may crash or throw; a probe that ended is found.
#include "meetings/zoom/plugin_probe.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray output(reinterpret_cast<const char*>(data), qsizetype(size));
    const kvn::zoom::PluginCaps caps = kvn::zoom::probeAnswer(output);
    if (!caps.found)
        std::abort();
    return 0;
}
