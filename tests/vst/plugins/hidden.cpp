// A controller whose every parameter is hidden: the generic editor has
// nothing to show. Passes the signal through.
#include "plugin_ids.h"
#include "plugin_kit.h"

namespace kvn::testplug {

const PluginDesc& plugin()
{
    using P = ParameterInfo;
    static const PluginDesc desc{
        "KvnHidden",
        "Fx",
        processorId(16),
        controllerId(16),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {{1, "Internal", "", 0, 0.5, P::kIsHidden}, {2, "Version", "", 0, 0.0, P::kIsHidden | P::kIsReadOnly}},
    };
    return desc;
}

}  // namespace kvn::testplug
