#pragma once
// Keyboard shortcuts are stored and compared as text: one key name ("D1",
// "NumPad0", "OemPlus", "PageUp") and a list of modifier names ("Ctrl",
// "Shift", "Alt"). These functions name keys and combinations for every
// folder; they have no state. GUI thread.
#include <QtCore/qnamespace.h>
#include <string>
#include <vector>

class QKeyEvent;

namespace kvn {

// The desktop virtual-key code of a key event, so that names follow the key
// and not the character the layout prints: a Latin-letter keysym gives its
// letter (65 to 90); any other key gives the code of its place on a US
// keyboard (digits, the punctuation keys) read from the X11 key code; 0 for
// keypad keys, keys without such a place, and synthetic or offscreen events
// (no native code), so that Qt's key code decides.
int nativeVk(const QKeyEvent& event);

// The key name of a key event: nativeVk decides where it is not 0, else
// qtKeyName of the event's key and modifiers. Empty: the key cannot be bound
// (modifier keys alone, unknown keys).
std::string keyName(const QKeyEvent& event);
// The key name of a Qt key code; the Keypad flag selects the keypad names
// ("NumPad5", "Add"). Shifted symbols of the digit row name the digit key
// of a US layout ("!" is "D1").
std::string qtKeyName(int key, Qt::KeyboardModifiers modifiers);
// "Ctrl" (Control or Meta), then "Shift", then "Alt"; other flags ignored.
std::vector<std::string> modifierNames(Qt::KeyboardModifiers modifiers);
// A stored modifier list made comparable: "Meta" becomes "Ctrl", sorted by
// bytes, each name once.
std::vector<std::string> normaliseKeys(std::vector<std::string> names);

// A key code that Shift and the printed character do not change for
// letters, digits and the bracket, minus and equals keys ('A', '1', '[',
// '-', '='), for windows that handle such keys themselves (so that Ctrl+C
// stays on its key under a Cyrillic layout); any other key gives the
// event's Qt key code.
int keyEventName(const QKeyEvent& event);

// The 219 key names a shortcut can be bound to: keyboard keys, then the
// control-surface, MIDI, joystick, StreamDeck, voice and replay triggers.
const std::vector<std::string>& keyNames();

// The display text of a key combination: "Ctrl" (for Ctrl or Meta), "Shift",
// "Alt" in that order whatever the order of `modifiers`, then `key` when it
// is not empty, joined by `separator` ("Ctrl+Shift+F1"); other names are
// not shown.
std::string keysText(const std::vector<std::string>& modifiers, const std::string& key, const std::string& separator);

}  // namespace kvn
