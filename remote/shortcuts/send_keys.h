#pragma once
// "SendKeys": a key-sequence text ("abc~", "^c", "%{F4}", "{TAB 3}",
// "+(ab)") parsed into keystrokes and typed into whichever application has
// the keyboard focus, each keystroke one batch of key inputs. GUI thread.
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kvn {

class KeyInjector;

// One parsed keystroke: a named key ("ENTER", "F5") or a character, with
// the modifiers held around it.
struct Keystroke {
    std::string name;         // upper case; empty for a character
    std::uint32_t character = 0;  // Unicode code point; 0 for a named key
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    bool operator==(const Keystroke&) const = default;
};

// The named keys and their desktop virtual-key codes (31 entries).
const std::map<std::string, int>& sendKeysKeyTable();

// Throws kvn::ApiError "SendKeys: missing )" or "SendKeys: missing }";
// unknown names pass (sendKeystroke finds them).
std::vector<Keystroke> parseSendKeys(const QString& text);

// Throws kvn::ApiError "SendKeys: unknown key {NAME}" for the first name
// not in the table.
void checkKeyNames(const std::vector<Keystroke>& keystrokes);

// Sends one keystroke as one batch: Shift, Ctrl, Alt down, the key down and
// up, then Alt, Ctrl, Shift up. Throws kvn::ApiError "SendKeys: unknown key
// {NAME}" before anything is sent for a name not in the table, and
// "SendKeys: " with the injector's reason when the display refuses a key.
void sendKeystroke(const Keystroke& keystroke, KeyInjector& injector);

}  // namespace kvn
