// Key names of key events: the desktop virtual-key code decides where the
// event has one (so Shift and the layout do not change the name), else the
// Qt key code through one table.
#include "app/key_names.h"

#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <utility>

namespace kvn {
namespace {

// Virtual-key codes of the punctuation keys, with their names.
constexpr std::array<std::pair<int, const char*>, 11> kOemKeys{{
    {186, "OemSemicolon"},
    {187, "OemPlus"},
    {188, "Oemcomma"},
    {189, "OemMinus"},
    {190, "OemPeriod"},
    {191, "OemQuestion"},
    {192, "OemTilde"},
    {219, "OemOpenBrackets"},
    {220, "OemPipe"},
    {221, "OemCloseBrackets"},
    {222, "OemQuotes"},
}};

// One Qt key's name: `plain` off the keypad, `keypad` on it (nullptr: the same).
struct QtKeyRow {
    int key;
    const char* plain;
    const char* keypad;
};

// Unshifted and shifted symbols of one US key share a name, so ';' and ':' both give
// "OemSemicolon". Letters, digits and F1 to F24 are missing because qtKeyName computes them before
// it searches here. The names must match entries of keyNames() letter for letter.
constexpr QtKeyRow kQtKeys[] = {
    {Qt::Key_Space, "Space", nullptr},
    {Qt::Key_Exclam, "D1", nullptr},
    {Qt::Key_At, "D2", nullptr},
    {Qt::Key_NumberSign, "D3", nullptr},
    {Qt::Key_Dollar, "D4", nullptr},
    {Qt::Key_Percent, "D5", nullptr},
    {Qt::Key_AsciiCircum, "D6", nullptr},
    {Qt::Key_Ampersand, "D7", nullptr},
    {Qt::Key_ParenLeft, "D9", nullptr},
    {Qt::Key_ParenRight, "D0", nullptr},
    {Qt::Key_Asterisk, "D8", "Multiply"},
    {Qt::Key_Plus, "OemPlus", "Add"},
    {Qt::Key_Equal, "OemPlus", nullptr},
    {Qt::Key_Minus, "OemMinus", "Subtract"},
    {Qt::Key_Underscore, "OemMinus", nullptr},
    {Qt::Key_Period, "OemPeriod", "Decimal"},
    {Qt::Key_Greater, "OemPeriod", nullptr},
    {Qt::Key_Slash, "OemQuestion", "Divide"},
    {Qt::Key_Question, "OemQuestion", nullptr},
    {Qt::Key_Comma, "Oemcomma", nullptr},
    {Qt::Key_Less, "Oemcomma", nullptr},
    {Qt::Key_Colon, "OemSemicolon", nullptr},
    {Qt::Key_Semicolon, "OemSemicolon", nullptr},
    {Qt::Key_QuoteDbl, "OemQuotes", nullptr},
    {Qt::Key_Apostrophe, "OemQuotes", nullptr},
    {Qt::Key_BracketLeft, "OemOpenBrackets", nullptr},
    {Qt::Key_BraceLeft, "OemOpenBrackets", nullptr},
    {Qt::Key_Backslash, "OemPipe", nullptr},
    {Qt::Key_Bar, "OemPipe", nullptr},
    {Qt::Key_BracketRight, "OemCloseBrackets", nullptr},
    {Qt::Key_BraceRight, "OemCloseBrackets", nullptr},
    {Qt::Key_QuoteLeft, "OemTilde", nullptr},
    {Qt::Key_AsciiTilde, "OemTilde", nullptr},
    {Qt::Key_Escape, "Escape", nullptr},
    {Qt::Key_Tab, "Tab", nullptr},
    {Qt::Key_Backtab, "Tab", nullptr},
    {Qt::Key_Backspace, "Back", nullptr},
    {Qt::Key_Return, "Enter", nullptr},
    {Qt::Key_Enter, "Enter", nullptr},
    {Qt::Key_Insert, "Insert", nullptr},
    {Qt::Key_Delete, "Delete", nullptr},
    {Qt::Key_Pause, "Pause", nullptr},
    {Qt::Key_Print, "PrintScreen", nullptr},
    {Qt::Key_Home, "Home", nullptr},
    {Qt::Key_End, "End", nullptr},
    {Qt::Key_Left, "Left", nullptr},
    {Qt::Key_Up, "Up", nullptr},
    {Qt::Key_Right, "Right", nullptr},
    {Qt::Key_Down, "Down", nullptr},
    {Qt::Key_PageUp, "PageUp", nullptr},
    {Qt::Key_PageDown, "PageDown", nullptr},
    {Qt::Key_CapsLock, "CapsLock", nullptr},
    {Qt::Key_NumLock, "NumLock", nullptr},
    {Qt::Key_ScrollLock, "Scroll", nullptr},
    {Qt::Key_Menu, "Apps", nullptr},
    {Qt::Key_VolumeDown, "VolumeDown", nullptr},
    {Qt::Key_VolumeMute, "VolumeMute", nullptr},
    {Qt::Key_VolumeUp, "VolumeUp", nullptr},
    {Qt::Key_MediaPlay, "MediaPlayPause", nullptr},
    {Qt::Key_MediaTogglePlayPause, "MediaPlayPause", nullptr},
    {Qt::Key_MediaStop, "MediaStop", nullptr},
    {Qt::Key_MediaPrevious, "MediaPreviousTrack", nullptr},
    {Qt::Key_MediaNext, "MediaNextTrack", nullptr},
};

// The four punctuation keys keyEventName keeps apart, with their characters.
constexpr std::array<std::pair<const char*, int>, 4> kLayoutFreePunctuation{{
    {"OemOpenBrackets", '['},
    {"OemCloseBrackets", ']'},
    {"OemMinus", '-'},
    {"OemPlus", '='},
}};

}  // namespace

// Tries the three computed ranges first, then searches the table. An empty result means the key
// has no name.
std::string qtKeyName(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt's codes for letters and digits equal their ASCII codes, so the cast gives the character
    // itself; Key_A is the capital 'A' even when Shift is up.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::string(1, char(key));
    // With the keypad flag Key_5 gives "NumPad5", without it "D5".
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? "NumPad" : "D") + std::string(1, char(key));
    // Qt numbers the function keys in sequence: Key_F12 - Key_F1 + 1 is 12, giving "F12".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return "F" + std::to_string(key - Qt::Key_F1 + 1);
    // A null `keypad` falls back to `plain`: '*' is "Multiply" on the keypad and "D8" off it,
    // while Key_Home is "Home" on both.
    for (const QtKeyRow& row : kQtKeys)
        if (row.key == key)
            return keypad && row.keypad ? row.keypad : row.plain;
    return {};
}

// Shift+1 on a US layout arrives as Key_Exclam, but its virtual key 49 gives "D1" directly.
// Without a native code the table maps Key_Exclam to the same name.
std::string keyName(const QKeyEvent& event)
{
    const int vk = nativeVk(event);
    // Keypad keys go to qtKeyName, which alone knows the "NumPad" and operator names.
    if (vk != 0 && !event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (vk >= 'A' && vk <= 'Z')
            return std::string(1, char(vk));
        if (vk >= '0' && vk <= '9')
            return "D" + std::string(1, char(vk));
        // A code outside the letters, digits and this table is no error: the loop ends and the Qt
        // key code decides.
        for (const auto& [code, name] : kOemKeys)
            if (code == vk)
                return name;
    }
    return qtKeyName(event.key(), event.modifiers());
}

// The result is in display order, not in the byte order of normaliseKeys, so pass both lists
// through normaliseKeys before comparing them.
std::vector<std::string> modifierNames(Qt::KeyboardModifiers modifiers)
{
    std::vector<std::string> names;
    // One test for both flags, so Ctrl and Meta held together still give a single "Ctrl".
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        names.emplace_back("Ctrl");
    if (modifiers & Qt::ShiftModifier)
        names.emplace_back("Shift");
    if (modifiers & Qt::AltModifier)
        names.emplace_back("Alt");
    return names;
}

// Works on its own copy. {"Shift", "Meta", "Ctrl"} becomes {"Ctrl", "Shift"}.
std::vector<std::string> normaliseKeys(std::vector<std::string> names)
{
    // Must come before the sort and the removal of duplicates, or a list holding both names would
    // end with "Ctrl" twice.
    for (std::string& name : names)
        if (name == "Meta")
            name = "Ctrl";
    std::sort(names.begin(), names.end());
    // std::unique drops only adjacent repeats, so it relies on the sort above.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int keyEventName(const QKeyEvent& event)
{
    const std::string name = keyName(event);
    // The length separates the letter key "D" from digit names such as "D1".
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return name[0];
    // "F1" has two characters as well, so the leading 'D' is tested too.
    if (name.size() == 2 && name[0] == 'D' && name[1] >= '0' && name[1] <= '9')
        return name[1];
    // Shift+'=' is named "OemPlus" and returns '='. The keypad plus is named "Add", matches
    // nothing here and keeps its Qt code, Key_Plus.
    for (const auto& [punctuation, character] : kLayoutFreePunctuation)
        if (name == punctuation)
            return character;
    // Also reached with an empty name, so a key that cannot be bound still reports its Qt code.
    return event.key();
}

}  // namespace kvn
