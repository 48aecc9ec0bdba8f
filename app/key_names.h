#pragma once
#include <string>
#include <vector>

namespace kvn {

// The 219 key names a shortcut can be bound to: keyboard keys, then the
// control-surface, MIDI, joystick, StreamDeck, voice and replay triggers.
const std::vector<std::string>& keyNames();

// The display text of a key combination: the modifiers first, in the order
// Ctrl, Alt, Shift, Win (others after them as given), then the key, joined
// by `separator` ("Ctrl+Shift+F1").
std::string keysText(const std::vector<std::string>& modifiers, const std::string& key, const std::string& separator);

}  // namespace kvn
