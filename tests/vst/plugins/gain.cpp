// Halves the signal (-6.02 dB) unless bypassed. Built twice: as KvnGain and,
// with KVN_GAIN_INFO, as KvnGainInfo, whose bundle carries moduleinfo.json.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

namespace {
#ifdef KVN_GAIN_INFO
constexpr const char* kName = "KvnGainInfo";
constexpr uint32 kNumber = 2;
#else
constexpr const char* kName = "KvnGain";
constexpr uint32 kNumber = 1;
#endif

void halve(ProcessData& data, const std::vector<double>& values)
{
    copyMainBus(data);
    if (values[0] > 0.5 || data.numOutputs < 1)
        return;
    for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
        for (int32 s = 0; s < data.numSamples; ++s)
            data.outputs[0].channelBuffers32[c][s] *= 0.5f;
}
}  // namespace

const PluginDesc& plugin()
{
    static const PluginDesc desc{
        kName,
        "Fx",
        processorId(kNumber),
        controllerId(kNumber),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {{1, "Bypass", "", 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass}},
        halve,
    };
    return desc;
}

}  // namespace kvn::testplug
