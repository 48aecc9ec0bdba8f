#pragma once
// What MIDI bytes mean to shortcuts and what activators send back, as pure
// functions: a received message decoded, the run a MIDI shortcut makes of
// it (fader scaling for level functions), an activator's level for an
// event value, and the 3-byte message that carries it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct Activator;
struct Shortcut;

// One received MIDI message as shortcuts and learn handlers see it.
struct MidiEventInfo {
    std::string type;  // "Note" or "ControlChange"
    int channel = 1;   // 1 to 16
    int number = 0;    // note or controller
    int value = 0;     // 0 to 127; 0 for every note-off
    bool on = false;   // value > 0

    bool operator==(const MidiEventInfo&) const = default;
};

// Note on, note off and control change; nothing for shorter messages or
// any other kind (pitch bend, program change, pressure, system).
std::optional<MidiEventInfo> decodeMidi(const std::vector<std::uint8_t>& bytes);

// Whether `shortcut` answers `event` (type, number, channel 0 = any), and
// with which Value: empty for the shortcut's own; for a controller, 0 to
// 255 when the function is a "Fader", 0 to 100 for volume-like functions.
struct MidiRun {
    bool runs = false;
    std::string value;
};
MidiRun midiRun(const Shortcut& shortcut, const MidiEventInfo& event);

// The level an activator sends for an event value text: faders and rings
// 0 to 127 from 0 to 1; on/off kinds their on level or 0.
int activatorLevel(const Activator& activator, const std::string& value);

// Note On (control "Note") or Control Change on `channel` (below 2: 1).
std::array<std::uint8_t, 3> midiMessage(const std::string& control, int channel, int number, int level);

// The program's own ports and the system's pass-through, which are never
// opened: feedback would come straight back as shortcuts.
bool isOwnMidiPort(const std::string& name);

// The gamepad button a joystick shortcut answers: its first extra key when
// made of digits (one too large for an int answers none), else `button`.
std::optional<int> joystickButtonOf(const Shortcut& shortcut);

}  // namespace kvn
