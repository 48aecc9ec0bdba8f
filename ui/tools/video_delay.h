#pragma once
// The Video Delay functions: switching recording into an input's delay
// buffer on and off. GUI thread.
#include <string>

namespace kvn {

class Engine;
class Store;
struct InputState;

enum class DelayRecording { Start, Stop, Toggle };

// The Video Delay input a call names by key (a number or a title finds
// nothing), else the first of the show; throws ApiError "Video Delay input
// not found" when there is none or the key names another kind.
const InputState& findVideoDelayInput(const Store& store, const std::string& inputKey);
// Sets the input's `delayRecording` (true when absent) by a structural patch.
void switchDelayRecording(Engine& engine, const std::string& inputKey, DelayRecording change);

}  // namespace kvn
