// A parameter of every kind the generic editor shows (toggle, short and
// long lists, continuous with units, stepped, read-only meter, hidden,
// bypass) and no editor view. Its output is its input times "Gain"
// (1: passed through), so that an edit shows in the sound.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

namespace {
constexpr std::size_t kGain = 8;  // "Gain" in the list below

void scale(ProcessData& data, const std::vector<double>& values)
{
    copyMainBus(data);
    if (data.numOutputs < 1)
        return;
    for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
        for (int32 s = 0; s < data.numSamples; ++s)
            data.outputs[0].channelBuffers32[c][s] *= float(values[kGain]);
}
}  // namespace

const PluginDesc& plugin()
{
    using P = ParameterInfo;
    static const PluginDesc desc{
        "KvnZoo",
        "Fx|Tools",
        processorId(3),
        controllerId(3),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {
            {1, "Enabled", "", 1, 1.0, P::kCanAutomate},
            {2, "Mode", "", 5, 0.0, P::kCanAutomate | P::kIsList},
            {3, "Preset", "", 200, 0.0, P::kIsList},
            {4, "Drive", "dB", 0, 0.5, P::kCanAutomate},
            {5, "Steps", "", 3, 0.0, P::kCanAutomate},
            {6, "Level", "", 0, 0.0, P::kIsReadOnly},
            {7, "Hidden", "", 0, 0.25, P::kIsHidden},
            {8, "Bypass", "", 1, 0.0, P::kCanAutomate | P::kIsBypass},
            {9, "Gain", "", 0, 1.0, P::kCanAutomate},
        },
        scale,
    };
    return desc;
}

}  // namespace kvn::testplug
