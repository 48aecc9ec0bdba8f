#pragma once
#include <string>
#include <vector>

namespace kvn {

// The 219 key names a shortcut can be bound to: keyboard keys, then the
// control-surface, MIDI, joystick, StreamDeck, voice and replay triggers.
const std::vector<std::string>& keyNames();

}  // namespace kvn
