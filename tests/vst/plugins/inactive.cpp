// A plug-in whose component refuses to be activated; it would halve the
// signal if it ever processed.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

namespace {
void halve(ProcessData& data, const std::vector<double>&)
{
    copyMainBus(data);
    for (int32 c = 0; data.numOutputs > 0 && c < data.outputs[0].numChannels; ++c)
        for (int32 s = 0; s < data.numSamples; ++s)
            data.outputs[0].channelBuffers32[c][s] *= 0.5f;
}
}  // namespace

const PluginDesc& plugin()
{
    static PluginDesc desc{
        "KvnInactive",
        "Fx",
        processorId(18),
        controllerId(18),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {},
        halve,
    };
    desc.refusesActivation = true;
    return desc;
}

}  // namespace kvn::testplug
