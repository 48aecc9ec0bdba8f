// A synthesiser: an event input, a stereo output, silence.
#include "plugin_ids.h"
#include "plugin_kit.h"

#include <cstring>

namespace kvn::testplug {

namespace {
// Clears each channel of each output bus, so nothing left in the buffers is heard. The size is in
// bytes, and all-zero bytes read as 0.0f.
void silence(ProcessData& data, const std::vector<double>&)
{
    for (int32 b = 0; b < data.numOutputs; ++b)
        for (int32 c = 0; c < data.outputs[b].numChannels; ++c)
            std::memset(data.outputs[b].channelBuffers32[c], 0, sizeof(float) * std::size_t(data.numSamples));
}
}  // namespace

const PluginDesc& plugin()
{
    // Built on the first call; later calls return the same object.
    static const PluginDesc desc{
        "KvnInstrument",
        "Instrument|Synth",
        processorId(8),
        controllerId(8),
        {{kEvent, kInput, kMain, 1, "Notes"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {},
        silence,
    };
    return desc;
}

}  // namespace kvn::testplug
