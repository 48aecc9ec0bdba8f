// Asks its host for restarts: setting one of the trigger parameters to 1
// calls restartComponent with that parameter's flag. Its latency is the
// "Latency" parameter times 1000 samples.
#include "plugin_ids.h"
#include "plugin_kit.h"

#include <cmath>

namespace kvn::testplug {

namespace {
uint32 latency(const std::vector<double>& values) { return uint32(std::lround(values[0] * 1000)); }

void trigger(IComponentHandler* handler, ParamID id, double value)
{
    static constexpr struct {
        ParamID id;
        int32 flag;
    } kTriggers[] = {{10, kParamValuesChanged}, {11, kLatencyChanged}, {12, kIoChanged}, {13, kReloadComponent}};
    for (const auto& t : kTriggers)
        if (t.id == id && value > 0.5 && handler)
            handler->restartComponent(t.flag);
}
}  // namespace

const PluginDesc& plugin()
{
    using P = ParameterInfo;
    static const PluginDesc desc{
        "KvnRestart",
        "Fx",
        processorId(4),
        controllerId(4),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {
            {1, "Latency", "", 0, 0.0, P::kCanAutomate},
            {10, "Restart values", "", 1, 0.0, 0},
            {11, "Restart latency", "", 1, 0.0, 0},
            {12, "Restart I/O", "", 1, 0.0, 0},
            {13, "Restart reload", "", 1, 0.0, 0},
        },
        nullptr,
        latency,
        trigger,
    };
    return desc;
}

}  // namespace kvn::testplug
