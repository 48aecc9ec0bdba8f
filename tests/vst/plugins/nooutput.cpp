// An analyser with an input and no output bus, no controller, described by
// its factory's first interface only (no sub-categories, no class vendor).
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

const PluginDesc& plugin()
{
    static PluginDesc desc{
        "KvnNoOutput",
        "Analyzer",
        processorId(7),
        {},
        {{kAudio, kInput, kMain, 2, "Input"}},
        {},
    };
    desc.factoryOneOnly = true;
    return desc;
}

}  // namespace kvn::testplug
