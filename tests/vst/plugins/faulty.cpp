// Plug-ins that fail inside their process call once their "Fault" toggle is
// on, each built with its KVN_FAULT word: "stall" never returns from the
// call; "throw" throws out of it; "segv" writes through a null pointer once
// it has processed 10 s of sound (so a state with the toggle on is saved
// before the crash it brings). Otherwise the sound passes unchanged.
#include "plugin_ids.h"
#include "plugin_kit.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace kvn::testplug {

namespace {
#define KVN_WORD(w) #w
#define KVN_TEXT(w) KVN_WORD(w)
const std::string kFault = KVN_TEXT(KVN_FAULT);
constexpr int64 kCrashAfter = 10 * 48000;

void process(ProcessData& data, const std::vector<double>& values)
{
    copyMainBus(data);
    if (values[0] < 0.5)
        return;
    if (kFault == "stall") {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    } else if (kFault == "throw") {
        throw std::runtime_error("a plug-in's own failure");
    } else if (data.processContext && data.processContext->projectTimeSamples >= kCrashAfter) {
        *static_cast<volatile int*>(nullptr) = 1;
    }
}

constexpr const char* name()
{
    const char* f = KVN_TEXT(KVN_FAULT);
    return f[0] == 's' && f[1] == 't' ? "KvnStall" : f[0] == 't' ? "KvnThrow" : "KvnSegv";
}

constexpr uint32 number()
{
    const char* f = KVN_TEXT(KVN_FAULT);
    return f[0] == 's' && f[1] == 't' ? 19 : f[0] == 't' ? 20 : 21;
}
}  // namespace

const PluginDesc& plugin()
{
    static const PluginDesc desc{
        name(),
        "Fx",
        processorId(number()),
        controllerId(number()),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {{1, "Fault", "", 1, 0.0, ParameterInfo::kCanAutomate}},
        process,
    };
    return desc;
}

}  // namespace kvn::testplug
