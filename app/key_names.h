#pragma once
#include <string>
#include <vector>

class QKeyEvent;

namespace kvn {

// The key a command is bound to, whatever the keyboard layout: a Latin
// letter as the layout gives it, else the letter, digit or bracket at the
// key's physical (X11 scan code) place: 'A' to 'Z', '0' to '9', '[' and ']',
// '-' and '='; any other key gives the event's Qt key code.
int physicalKeyCode(const QKeyEvent& event);

// The 219 key names a shortcut can be bound to: keyboard keys, then the
// control-surface, MIDI, joystick, StreamDeck, voice and replay triggers.
const std::vector<std::string>& keyNames();

// The display text of a key combination: the modifiers first, in the order
// Ctrl, Alt, Shift, Win (others after them as given), then the key, joined
// by `separator` ("Ctrl+Shift+F1").
std::string keysText(const std::vector<std::string>& modifiers, const std::string& key, const std::string& separator);

}  // namespace kvn
