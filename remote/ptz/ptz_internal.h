#pragma once
// The PTZ module's parts that keep state in the production: PTZ virtual
// inputs and the digital pan, tilt and zoom of inputs without a camera
// protocol. GUI thread.
#include <cstddef>
#include <string>

namespace kvn {

class Engine;
struct FunctionCall;
struct InputState;

// The module's answer to a named call; false when the call is not its own
// (not a PTZ name, no input, a name the camera has no form for, an NDI
// camera). Failures throw kvn::ApiError.
bool handlePtzFunction(Engine& engine, const std::string& name, const FunctionCall& call);
// The camera lamps follow programme tally: a command only where the state changed.
void sendCameraTally(Engine& engine);
// Recalls the position of a PTZ virtual input that enters preview, unless its camera is on air.
void followPreview(Engine& engine);

// "PTZMemorySet" / "PTZMemoryRecall" to the camera of `camera`; false when
// its kind keeps no memories.
bool sendPresetCommand(const InputState& camera, const std::string& name, int preset);

void createVirtual(Engine& engine, const InputState& camera);
void moveToVirtual(Engine& engine, const InputState& virtualInput);
void updateVirtual(Engine& engine, const InputState& virtualInput);
void moveToVirtualByIndex(Engine& engine, const InputState& input, const std::string& value);

// Digital PTZ: edits the input's motion; true when the name is a digital one.
bool digitalFn(Engine& engine, const InputState& input, const std::string& name, double speed);
// One 33 ms animation step of every moving input, in one store patch.
void digitalTick();
// How many inputs move now.
std::size_t digitalMoving();

}  // namespace kvn
