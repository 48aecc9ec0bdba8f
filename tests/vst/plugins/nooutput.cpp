// An analyser with an input and no output bus, no controller, described by
// its factory's first interface only (no sub-categories, no class vendor).
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

const PluginSpec& plugin()
{
    static PluginSpec spec{
        "KvnNoOutput",
        "Analyzer",
        processorId(7),
        {},
        {{kAudio, kInput, kMain, 2, "Input"}},
        {},
    };
    spec.factoryOneOnly = true;
    return spec;
}

}  // namespace kvn::testplug
