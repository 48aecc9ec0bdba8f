/*
 * Carries out NDI and PTZ calls on one NDI input. handleFunction checks the name, resolves the
 * input, gathers what the step needs in a Target, then runs the matching table row or ptzFunction.
 * Registered functions arrive through runRegistered, which turns a false answer into an error,
 * while for a direct caller false means the call is still open. Steps that fail throw ApiError.
 */
#include "devices/netvideo/ndi_functions.h"

#include "devices/netvideo/first_list.h"
#include "devices/netvideo/network_inputs.h"
#include "devices/netvideo/ndi_discovery.h"
#include "devices/netvideo/ndi_source.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/running_sources.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "outputs/multicorder.h"
#include "outputs/outputs.h"
#include "remote/ptz/ptz.h"


namespace kvn::ndi {

namespace {

constexpr const char* kNeedsNdi = " needs an NDI input (Input parameter or the Preview input)";
constexpr int kListWaits = 15;   // for a first list
constexpr int kListWaitMs = 100;
constexpr int kViscaPort = 52381;

// What one NDI function acts on.
struct Target {
    Engine& engine;
    const InputState& input;  // a copy: the steps may change the input list
    // Found by dynamic_cast, so it is also null when the input runs as another kind of source.
    NdiSource* source;        // the running receiver, or null
    const std::string& value;
};

void selectByName(const Target& t)
{
    // Refused here because selectSource itself takes any name, the empty one included.
    if (t.value.empty())
        throw ApiError("Value (NDI source name) is required");
    selectSource(t.engine.store(), t.input.key, t.value);
}

void selectByIndex(const Target& t)
{
    // The key stays valid across the wait; the input may not.
    const std::string key = t.input.key;
    // Waits up to 15 times 100 ms, about 1.5 s, when discovery has only just started; a list that
    // already has names costs no wait.
    const std::vector<std::string> names = netout::firstList(&sourceNames, kListWaits, kListWaitMs);
    const std::optional<std::string> name = netout::sourceAtPosition(t.value, names);
    // The count tells the two cases apart: 0 means nothing was discovered, a larger number that
    // the position was wrong.
    if (!name)
        throw ApiError("NDI source index out of range (" + std::to_string(names.size()) + " sources found)");
    selectSource(t.engine.store(), key, *name);
}

void sendCommand(const Target& t)
{
    // An input without a running receiver is treated like a receiver that declined, so both end in
    // the "not connected" error.
    const NdiSource::Sent sent = t.source ? t.source->sendMetadata(t.value) : NdiSource::Sent::Declined;
    if (sent == NdiSource::Sent::HeldUp)
        throw ApiError("NDI command could not be sent (source not responding)");
    if (sent != NdiSource::Sent::Queued)
        throw ApiError("NDI command could not be sent (source not connected)");
}

// Recording goes by the input's key alone; t.source is not looked at, so a missing receiver is not
// reported here.
void startRecording(const Target& t) { Outputs::instance().multiCorder().startInputRecording(t.input.key); }

void stopRecording(const Target& t) { Outputs::instance().multiCorder().stopInputRecording(t.input.key); }

struct NdiFunction {
    const char* name;
    void (*run)(const Target&);
    FunctionParams params;
    const char* help;
};

const FunctionParams kInputValue{FunctionParam::Input, FunctionParam::Value};
const FunctionParams kInput{FunctionParam::Input};

// Each row serves both registration and dispatch, so a new function needs only a row. Its name
// must begin with "NDI", or handleFunction turns it away before looking here.
const NdiFunction kNdiFunctions[] = {
    {"NDICommand", &sendCommand, kInputValue, "Send a metadata command to the NDI input's source. Value = the command."},
    {"NDISelectSourceByIndex", &selectByIndex, kInputValue,
     "Point the NDI input at a discovered source by its position in the sorted list. Value = 1, 2, ..."},
    {"NDISelectSourceByName", &selectByName, kInputValue,
     "Point the NDI input at a source by name. Value = the NDI source name."},
    {"NDIStartRecording", &startRecording, kInput, "Start recording the NDI input on its own."},
    {"NDIStopRecording", &stopRecording, kInput, "Stop the NDI input's recording."},
};

const NdiFunction* ndiFunction(const std::string& name)
{
    for (const NdiFunction& function : kNdiFunctions)
        if (name == function.name)
            return &function;
    return nullptr;
}

// The camera's host: the discovered address of the source, up to its first ":".
std::string cameraHost(const InputState& input)
{
    return netout::addressHost(urlOf(input.source.deviceLabel.value_or("")));
}

// Tries VISCA to the camera's own address first where the settings allow it, then the receiver's
// PTZ. A missing or declining receiver gives false, not an error, so the caller can pass the call
// on; only a held-up one throws.
bool ptzFunction(const Target& t, const std::string& name)
{
    const std::optional<PtzState>& ptz = t.input.ptz;
    // The fallback speed is the input's own PTZ speed, or 0.5 when it has no PTZ settings.
    const double speed = ptzSpeed(t.value, ptz ? ptz->speed : 0.5);
    // An input set to some other PTZ device type skips the VISCA attempt and goes straight to the
    // receiver.
    const bool receiverSteers = !ptz || ptz->deviceType == "None" || ptz->deviceType == "NDI PTZ";
    if (receiverSteers && t.engine.store().settings.options.viscaOverNdi &&
        name.find("VirtualInput") == std::string::npos) {
        const std::string host = cameraHost(t.input);
        // An empty host or a command that was not taken falls through to the receiver below.
        if (!host.empty() && ptzCommand(host, kViscaPort, true, name, speed, -1))
            return true;
    }
    const NdiSource::Sent sent = t.source ? t.source->ptz(name, speed) : NdiSource::Sent::Declined;
    if (sent == NdiSource::Sent::HeldUp)
        throw ApiError(name + " could not be sent (source not responding)");
    return sent == NdiSource::Sent::Queued;
}

// The type alone does not decide: an input of this type with a desktop id is a desktop capture and
// has no NDI receiver to act on.
bool isNdiReceiver(const InputState& input)
{
    return inputKind(input.type).sourcePicker == SourcePicker::Ndi &&
           !(input.source.desktopSourceId && !input.source.desktopSourceId->empty());
}

// A registered name is in the table, so false can only mean that the input is missing or is no NDI
// receiver, which is what the error says.
void runRegistered(FunctionContext& c)
{
    if (!handleFunction(c.engine, c.name, c.call))
        throw ApiError(c.name + kNeedsNdi);
}

}  // namespace

std::vector<FunctionRegistration> functionRegistrations()
{
    std::vector<FunctionRegistration> out;
    // All rows share one entry function; the row's own step is found again by name in
    // handleFunction.
    for (const NdiFunction& function : kNdiFunctions)
        out.push_back({.name = function.name, .help = function.help, .params = function.params, .run = &runRegistered});
    return out;
}

bool handleFunction(Engine& engine, const std::string& name, const FunctionCall& call)
{
    const bool ptzName = name.starts_with("PTZ");
    // Names are sorted out before the input is resolved, so calls meant for other handlers cost no
    // input lookup.
    if (!name.starts_with("NDI") && !ptzName)
        return false;
    const NdiFunction* function = ptzName ? nullptr : ndiFunction(name);
    if (!ptzName && !function)
        return false;
    const InputState* resolved = engine.resolveInput(call.input(), true);
    if (!resolved || !isNdiReceiver(*resolved))
        return false;
    const InputState input = *resolved;
    // Target holds references to these locals, so a step must not keep it beyond its own return.
    const std::string value = call.value();
    const Target target{engine, input, dynamic_cast<NdiSource*>(engine.sources().sourceFor(input.key)), value};
    if (ptzName)
        return ptzFunction(target, name);
    function->run(target);
    return true;
}

void selectSource(Store& store, const std::string& inputKey, const std::string& sourceName)
{
    netout::selectNetworkSource(store, inputKey, sourceName, "NDI");
}

}  // namespace kvn::ndi
