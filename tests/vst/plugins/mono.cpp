// One channel in, one out: refuses stereo arrangements. Passes through.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

const PluginSpec& plugin()
{
    static const PluginSpec spec{
        "KvnMono",
        "Fx|Mono",
        processorId(5),
        controllerId(5),
        {{kAudio, kInput, kMain, 1, "Input"}, {kAudio, kOutput, kMain, 1, "Output"}},
        {},
    };
    return spec;
}

}  // namespace kvn::testplug
