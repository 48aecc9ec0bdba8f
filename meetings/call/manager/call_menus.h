#pragma once
// The Video Call inputs' card menu entries: open the Call Manager, hang
// up, call again, and the return video, return audio and bandwidth
// choices, each checked from the input's call settings when the menu opens.
#include "sources/input_menu_registry.h"

#include <vector>

namespace kvn {
class Engine;
}

namespace kvn::call {

std::vector<InputMenuItem> callMenuItems(Engine& engine);

}  // namespace kvn::call
