// A stereo effect with a stereo side-chain input: its output is the main
// input plus the side-chain, so a host that feeds the side-chain anything
// but silence shows.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

namespace {
void mix(ProcessData& data, const std::vector<double>&)
{
    copyMainBus(data);
    if (data.numInputs < 2 || data.numOutputs < 1)
        return;
    const AudioBusBuffers& side = data.inputs[1];
    AudioBusBuffers& out = data.outputs[0];
    for (int32 c = 0; c < out.numChannels && c < side.numChannels; ++c)
        for (int32 s = 0; s < data.numSamples; ++s)
            out.channelBuffers32[c][s] += side.channelBuffers32[c][s];
}
}  // namespace

const PluginDesc& plugin()
{
    static const PluginDesc desc{
        "KvnSidechain",
        "Fx|Dynamics",
        processorId(6),
        controllerId(6),
        {{kAudio, kInput, kMain, 2, "Input"},
         {kAudio, kInput, kAux, 2, "Sidechain"},
         {kAudio, kOutput, kMain, 2, "Output"}},
        {},
        mix,
    };
    return desc;
}

}  // namespace kvn::testplug
