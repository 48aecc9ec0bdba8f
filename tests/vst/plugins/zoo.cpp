// A parameter of every kind the generic editor shows (toggle, short and
// long lists, continuous with units, stepped, read-only meter, hidden,
// bypass) and no editor view. Passes the signal through.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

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
        },
    };
    return desc;
}

}  // namespace kvn::testplug
