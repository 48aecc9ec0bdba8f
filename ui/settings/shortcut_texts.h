#pragma once
// How the Shortcuts page names a shortcut's device and keys. Pure.
#include <QString>

namespace kvn {

struct Shortcut;

// "MIDI" (a MIDI binding or a key starting so), "Joystick", "Surface"
// (Surface and StreamDeck keys) or "Keyboard".
QString shortcutCategory(const Shortcut& shortcut);
// "MIDINoteOn Note Ch2 36" for a MIDI binding (no channel part for channel
// 0, "CC" for a controller), else the key combination joined by " + ".
QString shortcutKeysText(const Shortcut& shortcut);

}  // namespace kvn
