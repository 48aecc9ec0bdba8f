#pragma once
// What the shortcut editor does to its working copy, apart from its widgets:
// the copy it opens (a stored record or a new one), the record OK stores and
// where it goes in the list, the modifier boxes' order, a captured control,
// the extra keys and the countdown presets. Pure functions over the records.
#include "model/control_settings.h"
#include "model/input_state.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// "MIDINoteOn", "MIDINoteOff", "MIDIControlChange" (exact).
bool isMidiKey(std::string_view key);
// "JoystickButtonDown", "JoystickButtonUp" (exact).
bool isJoystickKey(std::string_view key);

// The editor's working copy with what the record keeps elsewhere: the MIDI
// binding (channel 0: any) and the gamepad button shown in the Button row.
struct ShortcutDraft {
    Shortcut shortcut;
    MidiTrigger midi{0, 0, "Note"};
    int button = 0;
    bool isNew = true;
};

// The last record with `id`: a copy whose digit-only extra keys are taken
// out (the button lives there) and whose `input` is normalised; none, a new
// shortcut with the key "A" and 1000 ms. Modifiers normalised either way.
ShortcutDraft openDraft(const std::vector<Shortcut>& shortcuts, const std::vector<InputState>& inputs,
                        const std::string& id);
// The record OK stores: the mix only for functions on a mix, no modifiers
// for controller keys, `input` as a key or a number, the button first among
// the extra keys and `midi` only for MIDI keys.
Shortcut savedShortcut(const ShortcutDraft& draft, const std::vector<InputState>& inputs);
// Replaces the first record with the same id in place, else appends it.
void storeShortcut(std::vector<Shortcut>& shortcuts, const Shortcut& saved);

// `name` taken out wherever it stands and appended when `on`, then the list
// in the order Ctrl, Shift, Alt, Meta, other names after them.
std::vector<std::string> toggledModifier(std::vector<std::string> modifiers, const std::string& name, bool on);
// A control the key capture received: "JoystickButtonDown:<n>" is that key
// with button n; any other name is the key. Modifiers as received.
void takeCapturedKey(ShortcutDraft& draft, const std::string& key, const std::vector<std::string>& modifiers);
// Appends `key` unless it is empty, "None" or listed already.
bool addExtraKey(std::vector<std::string>& extraKeys, const std::string& key);

// The Key/Control list: every shortcut key name, then the MIDI and gamepad
// names it lacks.
std::vector<std::string> shortcutKeyChoices();

struct CountdownPreset {
    int minutes;
    QString text;   // "45 min  (00:45:00)"
    QString value;  // "00:45:00"
};
const std::vector<CountdownPreset>& countdownPresets();
// The value and, when the title is empty, "Countdown <n> min".
void applyCountdownPreset(Shortcut& shortcut, const CountdownPreset& preset);

}  // namespace kvn
