// The video call functions: what a call input sends back to its guest, and
// asking the guest-call service to connect the call again. The settings
// live in the input's call record, which the service reads.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"

#include "model/audio_bus_id.h"
#include "model/text.h"
#include "model/store.h"

#include <string_view>

namespace kvn {

namespace {

// "Bus C", "bus c", "BusC" → "Bus C"; "head…" → "Headphones"; else "Master".
std::string callAudioSourceOf(std::string_view value)
{
    const std::string v = lower(value);
    if (v.starts_with("bus")) {
        // The last character is the letter; 'M' and any other letter name the master.
        return AudioBusId::fromLetterAnyCase(v.back()).value_or(AudioBusId::Master).displayName();
    }
    return v.starts_with("head") ? "Headphones" : AudioBusId::Master.displayName();
}

// "None" anywhere → "None"; else the first digit 1 to 4 → "Output n"; else "Output 1".
std::string callVideoSourceOf(std::string_view value)
{
    const std::string v = lower(value);
    if (v.find("none") != std::string::npos)
        return "None";
    for (const char c : v)
        if (c >= '1' && c <= '4')
            return "Output " + std::string(1, c);
    return "Output 1";
}

void setCallSource(FunctionContext& context, std::string CallSource::*field, std::string chosen)
{
    context.engine.patchInput(context.targetKey(), [&](InputState& input) {
        if (!input.source.call)
            input.source.call = CallSource{};
        (*input.source.call).*field = chosen;
    });
}

// Without the call service there is nothing to connect, and no input is looked for.
void reconnectCall(FunctionContext& context)
{
    if (const EngineHooks::VideoCallReconnectHook& reconnect = context.engine.hooks().videoCallReconnect) {
        const InputState input = context.target();
        reconnect(input);
    }
}

const bool videoCallFunctionsRegistered = registerFunctions(
    "Input",
    {
        {.name = "VideoCallAudioSource",
         .help = "Set the return audio of a Video Call: Master, Headphones, BusA-BusG (automatic mix-minus).",
         .params = {FunctionParam::Input, FunctionParam::Value},
         .run =
             [](FunctionContext& c) {
                 setCallSource(c, &CallSource::audioSource, callAudioSourceOf(c.value));
             }},
        {.name = "VideoCallVideoSource",
         .params = {FunctionParam::Input, FunctionParam::Value},
         .run =
             [](FunctionContext& c) {
                 setCallSource(c, &CallSource::videoSource, callVideoSourceOf(c.value));
             }},
        {.name = "VideoCallReconnect", .params = {FunctionParam::Input}, .run = &reconnectCall},
        {.name = "VideoCallConnect", .params = {FunctionParam::Input}, .run = &reconnectCall},
    });

}  // namespace

}  // namespace kvn
