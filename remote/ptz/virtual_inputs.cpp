// PTZ virtual inputs: virtual copies of a camera input that stand for one
// stored camera position, kept in the camera's preset memory where it has
// one and in the input's picture position otherwise.
#include "remote/ptz/ptz_internal.h"
#include "remote/ptz/ptz.h"

#include "app/log.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/tally.h"
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/store.h"

#include <algorithm>
#include <cstdlib>

namespace kvn {
namespace {

// Creates, recalls and updates stored positions of a camera input. A virtual input holds its
// camera's key and a preset number in its PTZ settings; each action finds the camera through that
// key and offers the preset to sendPresetCommand. When that returns false, moving and updating
// copy the picture position between the two inputs instead. followPreview starts the same recall
// when the preview changes. Pointers and references into the store's input list do not outlast a
// change to that list, so keys or copies are carried across patches.
const InputState* byKey(const Store& store, const std::string& key)
{
    for (const InputState& input : store.state.inputs)
        if (input.key == key)
            return &input;
    return nullptr;
}

InputState* byKey(ProductionState& show, const std::string& key)
{
    for (InputState& input : show.inputs)
        if (input.key == key)
            return &input;
    return nullptr;
}

bool isVirtual(const InputState& input) { return input.ptz && !input.ptz->camera.empty(); }

// The camera of a PTZ virtual input; throws when it is none or its camera is gone.
const InputState& cameraOf(const Engine& engine, const InputState& input)
{
    if (!isVirtual(input))
        throw ApiError("Not a PTZ virtual input (create one with PTZCreateVirtualInput)");
    const InputState* camera = byKey(engine.store(), input.ptz->camera);
    if (!camera)
        throw ApiError("The camera of this PTZ virtual input was removed");
    return *camera;
}

// Copies the picture position of `from` into `to`, both found again by key.
void copyPosition(Engine& engine, const std::string& from, const std::string& to)
{
    engine.store().patch(
        [&](ProductionState& show) {
            const InputState* source = byKey(show, from);
            InputState* target = byKey(show, to);
            if (source && target)
                target->positionMain = source->positionMain;
        },
        true);
}

}  // namespace

// False tells the caller to use the picture position instead. A network camera without an address
// throws, so it does not slip into that fallback.
bool sendPresetCommand(const InputState& camera, const std::string& name, int preset)
{
    const PtzTarget target = ptzTarget(camera);
    switch (target.kind) {
    case PtzTarget::Kind::viscaUdp:
    case PtzTarget::Kind::viscaIp:
        if (target.host.empty())
            throw ApiError(kPtzNoAddress);
        return ptzCommand(target.host, target.port, target.kind == PtzTarget::Kind::viscaIp, name, 0.5, preset);
    case PtzTarget::Kind::panasonic:
        if (target.host.empty())
            throw ApiError(kPtzNoAddress);
        return panasonicCommand(target, name, 0.5, preset);
    case PtzTarget::Kind::none:
    case PtzTarget::Kind::digital:
        break;
    }
    return false;
}

void createVirtual(Engine& engine, const InputState& given)
{
    // Sent to a virtual input, the new position belongs to its camera, so
    // that no two positions of one camera share a preset memory.
    const InputState* cameraInput = &given;
    if (isVirtual(given))
        if (const InputState* camera = byKey(engine.store(), given.ptz->camera))
            cameraInput = camera;
    const InputState& camera = *cameraInput;
    // One past the highest preset in use, without filling gaps: presets 0 and 2 give 3, and a
    // camera with no virtual inputs starts at 0.
    int preset = 0;
    for (const InputState& input : engine.store().state.inputs)
        if (input.ptz && input.ptz->camera == camera.key)
            preset = std::max(preset, input.ptz->preset + 1);
    // Sent before the input is duplicated, so an address error leaves the input list as it was.
    sendPresetCommand(camera, "PTZMemorySet", preset);
    // Copied because camera may refer into the input list that duplicateInput changes.
    const std::string key = camera.key;
    const std::string title = camera.title;
    engine.inputList().duplicateInput(key);
    const auto& inputs = engine.store().state.inputs;
    if (inputs.empty())
        return;
    // The new input is taken to be the last in the list.
    const std::string copyKey = inputs.back().key;
    engine.store().patch(
        [&](ProductionState& show) {
            InputState* copy = byKey(show, copyKey);
            const InputState* source = byKey(show, key);
            // If the last input is the camera itself, going on would make it its own virtual
            // input.
            if (!copy || !source || copy == source)
                return;
            // Starts from the camera's settings and then adds the link and the preset; the title
            // counts from 1, so preset 0 reads "Position 1".
            PtzState ptz = source->ptz.value_or(PtzState{});
            ptz.camera = key;
            ptz.preset = preset;
            copy->ptz = ptz;
            copy->title = title + " - Position " + std::to_string(preset + 1);
        },
        true);
}

void moveToVirtual(Engine& engine, const InputState& input)
{
    const InputState& camera = cameraOf(engine, input);
    if (sendPresetCommand(camera, "PTZMemoryRecall", input.ptz->preset))
        return;
    // Recall writes the stored position to the camera; updateVirtual copies the other way.
    copyPosition(engine, input.key, camera.key);
}

void updateVirtual(Engine& engine, const InputState& input)
{
    const InputState& camera = cameraOf(engine, input);
    if (sendPresetCommand(camera, "PTZMemorySet", input.ptz->preset))
        return;
    copyPosition(engine, camera.key, input.key);
}

void moveToVirtualByIndex(Engine& engine, const InputState& input, const std::string& value)
{
    // Either the camera or one of its virtual inputs may be given; both lead to the same set.
    const std::string camera = isVirtual(input) ? input.ptz->camera : input.key;
    const long long read = std::strtoll(value.c_str(), nullptr, 10);
    // Text without a number reads as 0 and so picks the first.
    const long long n = std::max(read, 1LL);
    long long seen = 0;
    // Counts in list order, not by preset number: "2" is the second virtual input of this camera,
    // whatever its preset.
    for (const InputState& candidate : engine.store().state.inputs)
        if (candidate.ptz && candidate.ptz->camera == camera && ++seen == n) {
            // moveToVirtual may patch the store while candidate still refers into it.
            const InputState copy = candidate;
            moveToVirtual(engine, copy);
            return;
        }
    throw ApiError("PTZ: the camera has no virtual input " + std::to_string(n));
}

void followPreview(Engine& engine)
{
    // This runs on every store change; the remembered key lets only a change of preview through.
    static std::string seen;
    const std::string key = engine.store().state.preview.value_or(std::string());
    if (key == seen)
        return;
    // Set before the checks and the move, so a recall that fails or is skipped is not tried again
    // until the preview changes.
    seen = key;
    const InputState* input = byKey(engine.store(), key);
    if (!input || !isVirtual(*input))
        return;
    if (engine.tally().programmeSet().contains(input->ptz->camera))
        return;
    const InputState* camera = byKey(engine.store(), input->ptz->camera);
    // For a digital camera the recall would overwrite the camera input's own picture position.
    if (!camera || ptzTarget(*camera).kind == PtzTarget::Kind::digital)
        return;
    // Called from a signal handler, and exceptions must not pass through Qt's signal delivery.
    try {
        const InputState copy = *input;
        moveToVirtual(engine, copy);
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("PTZ: %1").arg(QString::fromUtf8(error.what())));
    }
}

}  // namespace kvn
