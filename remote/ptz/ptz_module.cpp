// Module "ptz": the PTZ functions. Each call picks its input (the preview
// input when "Input" is empty), follows a PTZ virtual input to its camera,
// and sends one command: raw VISCA or VISCA over IP in a UDP datagram, a
// Panasonic AW command over HTTP, or a digital pan, tilt and zoom of the
// picture for inputs that name no camera protocol. The camera lamps follow
// programme tally, and PTZ virtual inputs entering preview move their camera.
#include "remote/ptz/ptz.h"
#include "remote/ptz/ptz_internal.h"

#include "app/log.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/tally.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/store.h"

#include <map>
#include <string_view>

namespace kvn {

namespace {

// The catalogue's PTZ names, in its order.
const char* const kPtzNames[] = {
    "PTZMoveLeft",   "PTZMoveRight",   "PTZMoveUp",       "PTZMoveDown",     "PTZMoveUpLeft",
    "PTZMoveUpRight", "PTZMoveDownLeft", "PTZMoveDownRight", "PTZMoveStop",     "PTZHome",
    "PTZZoomIn",     "PTZZoomOut",     "PTZZoomStop",     "PTZFocusFar",     "PTZFocusNear",
    "PTZFocusStop",  "PTZFocusAuto",   "PTZFocusManual",  "PTZCreateVirtualInput",
    "PTZMoveToVirtualInputPosition", "PTZMoveToVirtualInputPositionByIndex", "PTZUpdateVirtualInput",
};

const InputState* inputByKey(const Engine& engine, const std::string& key)
{
    for (const InputState& input : engine.store().state.inputs)
        if (input.key == key)
            return &input;
    return nullptr;
}

// A registered PTZ name the module declines goes on to the module function
// handlers (the NDI module drives NDI cameras there).
void runPtzFunction(FunctionContext& c)
{
    if (handlePtzFunction(c.engine, c.name, c.call))
        return;
    FunctionCall call = c.call;
    call.params["Function"] = c.name;
    if (c.engine.offerToModules(c.name, call))
        return;
    if (!c.engine.resolveInput(c.call.input(), true))
        throw ApiError("Input not found");
    throw ApiError("Function not available: " + c.name);
}

// The names the command builders know beyond the catalogue ("PTZTallyOn").
bool ptzFamily(FunctionContext& c) { return c.name.starts_with("PTZ") && handlePtzFunction(c.engine, c.name, c.call); }

std::map<std::string, bool>& tallyMemory()
{
    static std::map<std::string, bool> sent;
    return sent;
}

}  // namespace

bool handlePtzFunction(Engine& engine, const std::string& name, const FunctionCall& call)
{
    if (name.size() < 3 || !name.starts_with("PTZ"))
        return false;
    const InputState* resolved = engine.resolveInput(call.input(), true);
    if (!resolved)
        return false;
    // The steps below may change the input list: work on copies.
    const InputState input = *resolved;
    if (name == "PTZCreateVirtualInput") {
        createVirtual(engine, input);
        return true;
    }
    if (name == "PTZMoveToVirtualInputPosition") {
        moveToVirtual(engine, input);
        return true;
    }
    if (name == "PTZUpdateVirtualInput") {
        updateVirtual(engine, input);
        return true;
    }
    if (name == "PTZMoveToVirtualInputPositionByIndex") {
        moveToVirtualByIndex(engine, input, call.value());
        return true;
    }
    const InputState* cameraInput = &input;
    if (input.ptz && !input.ptz->camera.empty())
        if (const InputState* found = inputByKey(engine, input.ptz->camera))
            cameraInput = found;
    const InputState camera = *cameraInput;
    const PtzTarget target = ptzTarget(camera);
    const double speed = ptzSpeed(call.value(), camera.ptz ? camera.ptz->speed : 0.5);
    switch (target.kind) {
    case PtzTarget::Kind::viscaUdp:
    case PtzTarget::Kind::viscaIp:
        if (!viscaPayload(name, speed, -1))
            return false;  // no form: declined before any name lookup
        if (target.host.empty())
            throw ApiError(kPtzNoAddress);
        return ptzCommand(target.host, target.port, target.kind == PtzTarget::Kind::viscaIp, name, speed, -1);
    case PtzTarget::Kind::panasonic:
        if (target.host.empty())
            throw ApiError(kPtzNoAddress);
        return panasonicCommand(target, name, speed, -1);
    case PtzTarget::Kind::digital:
        return digitalFn(engine, camera, name, speed);
    case PtzTarget::Kind::none:
        break;
    }
    return false;
}

void sendCameraTally(Engine& engine)
{
    const std::set<std::string>& programme = engine.tally().programmeSet();
    const std::vector<InputState>& inputs = engine.store().state.inputs;
    for (const InputState& input : inputs) {
        if (!input.ptz || !input.ptz->tally || !input.ptz->camera.empty())
            continue;
        const PtzTarget target = ptzTarget(input);
        const bool network = target.kind == PtzTarget::Kind::viscaUdp || target.kind == PtzTarget::Kind::viscaIp ||
                             target.kind == PtzTarget::Kind::panasonic;
        if (!network || target.host.empty())
            continue;
        bool onAir = programme.contains(input.key);
        for (const InputState& other : inputs)
            onAir = onAir || (other.ptz && other.ptz->camera == input.key && programme.contains(other.key));
        auto [entry, added] = tallyMemory().try_emplace(input.key, onAir);
        if (!added && entry->second == onAir)
            continue;
        entry->second = onAir;
        const std::string name = onAir ? "PTZTallyOn" : "PTZTallyOff";
        try {
            if (target.kind == PtzTarget::Kind::panasonic)
                panasonicCommand(target, name, 0.5, -1);
            else
                ptzCommand(target.host, target.port, target.kind == PtzTarget::Kind::viscaIp, name, 0.5, -1);
        } catch (const std::exception& error) {
            logWarning(QStringLiteral("PTZ tally: %1").arg(QString::fromUtf8(error.what())));
        }
    }
}

KVN_MODULE(43, ptz)

void kvn_module_init_ptz(const ModuleContext& context)
{
    if (context.functions) {
        std::vector<FunctionRegistration> functions;
        for (const char* name : kPtzNames)
            functions.push_back({.name = name,
                                 .params = {FunctionParam::Input, FunctionParam::Value},
                                 .run = &runPtzFunction});
        context.functions->add("PTZ", std::move(functions));
        context.functions->addFamily(&ptzFamily);
    }
    if (!context.engine)
        return;
    Engine& engine = *context.engine;
    QObject::connect(&engine, &Engine::tallyChanged, &engine, [&engine] { sendCameraTally(engine); });
    QObject::connect(&engine.store(), &Store::changed, &engine, [&engine] { followPreview(engine); });
}

}  // namespace kvn
