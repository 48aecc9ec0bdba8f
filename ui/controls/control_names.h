#pragma once
// Names of a shortcut's physical control. controlKey names the control
// itself, so that two shortcuts on one note, button or key combination
// share it whatever they do (the MIDI channel, the button's direction and
// note on/off are not part of it); controlText is what the operator reads;
// keyDisplayName is one key name as a keyboard label shows it. GUI thread.
#include <QString>

#include <string>

namespace kvn {

struct Shortcut;

// "note:36", "cc:7", "btn:3", "pad:UpRight", "key:Ctrl+Shift+A" (modifiers
// sorted, left/right and alias keys folded: "key:ShiftKey", "key:Enter").
QString controlKey(const Shortcut& shortcut);
// "MIDI Note 36 (Ch 10)", "MIDI CC 7", "Joystick Button 3 Up", "Ctrl + Alt + =".
QString controlText(const Shortcut& shortcut);
// "D7" -> "7", "NumPad7" -> "Num 7", "JoystickPadUpRight" -> "Pad Up Right",
// "OemPlus" -> "=", "Escape" -> "Esc"; any other name unchanged.
QString keyDisplayName(const std::string& key);

}  // namespace kvn
