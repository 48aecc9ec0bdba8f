// One channel in, one out: refuses stereo arrangements. Passes through.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

const PluginDesc& plugin()
{
    static const PluginDesc desc{
        "KvnMono",
        "Fx|Mono",
        processorId(5),
        controllerId(5),
        {{kAudio, kInput, kMain, 1, "Input"}, {kAudio, kOutput, kMain, 1, "Output"}},
        {},
    };
    return desc;
}

}  // namespace kvn::testplug
