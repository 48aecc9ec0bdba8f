#pragma once
// The Video Call inputs' card menu entries: open the Call Manager, hang
// up (disabled without a guest, asking first while the guest is on air),
// call again, and the return video, return audio and bandwidth choices,
// each checked from the input's call settings when the menu opens. Every
// entry is there whatever the call's state, so none moves.
#include "sources/input_menu_registry.h"

#include <vector>

namespace kvn {
class Engine;
}

namespace kvn::call {

std::vector<InputMenuItem> callMenuItems(Engine& engine);

}  // namespace kvn::call
