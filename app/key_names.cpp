// Keyboard names follow the desktop key enumeration's spelling, a subset in
// its order; the other triggers come after them.
#include "app/key_names.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace kvn {

namespace {
using KeyList = std::vector<std::string>;

void appendKeys(KeyList& out, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        out.emplace_back(name);
}

// Both ends are included: "F", 1, 24 appends "F1" to "F24". Nothing is added when `first` is above
// `last`.
void appendNumberedKeys(KeyList& out, const std::string& prefix, int first, int last)
{
    for (int n = first; n <= last; ++n)
        out.push_back(prefix + std::to_string(n));
}

// Includes `last` and counts through character codes, so both ends should be letters of the same
// case.
void appendLetterKeys(KeyList& out, const std::string& prefix, char first, char last)
{
    for (char c = first; c <= last; ++c)
        out.push_back(prefix + c);
}

// Used for the pad and for both sticks, so a name added here adds three triggers to the list.
const char* const kDirections[] = {"Center", "Up", "UpRight", "Right", "DownRight", "Down", "DownLeft", "Left",
                                   "UpLeft"};

// The names keyName can return, its empty result aside, all appear here with the same spelling.
// Renaming one here and not in the key tables would leave a pressed key without its entry in this
// list.
KeyList buildKeyNames()
{
    KeyList k;
    appendKeys(k, {"None", "Cancel", "Back", "Tab", "LineFeed", "Clear", "Enter", "ShiftKey", "ControlKey", "Menu",
                   "Pause", "CapsLock", "Escape", "Space", "PageUp", "PageDown", "End", "Home", "Left", "Up",
                   "Right", "Down", "Select", "Print", "PrintScreen", "Insert", "Delete", "Help"});
    // "D0" to "D9" are the digit row; the letter key "D" comes from the next call.
    appendNumberedKeys(k, "D", 0, 9);
    appendLetterKeys(k, "", 'A', 'Z');
    appendKeys(k, {"LWin", "RWin", "Apps", "Sleep"});
    appendNumberedKeys(k, "NumPad", 0, 9);
    appendKeys(k, {"Multiply", "Add", "Separator", "Subtract", "Decimal", "Divide"});
    appendNumberedKeys(k, "F", 1, 24);
    appendKeys(k, {"NumLock",        "Scroll",          "LShiftKey",       "RShiftKey",
                   "LControlKey",    "RControlKey",     "LMenu",           "RMenu",
                   "BrowserBack",    "BrowserForward",  "BrowserRefresh",  "BrowserStop",
                   "BrowserSearch",  "BrowserFavorites", "BrowserHome",    "VolumeMute",
                   "VolumeDown",     "VolumeUp",        "MediaNextTrack",  "MediaPreviousTrack",
                   "MediaStop",      "MediaPlayPause",  "LaunchMail",      "SelectMedia",
                   "LaunchApplication1", "LaunchApplication2", "OemSemicolon", "OemPlus",
                   "Oemcomma",       "OemMinus",        "OemPeriod",       "OemQuestion",
                   "OemTilde",       "OemOpenBrackets", "OemPipe",         "OemCloseBrackets",
                   "OemQuotes",      "OemBackslash",    "Play",            "Zoom",
                   "OemClear",       "KeyCode",         "Shift",           "Control",
                   "Alt"});
    appendNumberedKeys(k, "SurfaceF", 1, 4);
    appendKeys(k, {"MIDINoteOn", "MIDINoteOff", "MIDIControlChange", "JoystickButtonDown", "JoystickButtonUp"});
    // Nine names, "JoystickPadCenter" to "JoystickPadUpLeft".
    for (const char* d : kDirections)
        k.push_back(std::string("JoystickPad") + d);
    // The stick letter goes last: all nine directions of A, "JoystickCenterA" first, then the nine
    // of B.
    for (const char* stick : {"A", "B"})
        for (const char* d : kDirections)
            k.push_back(std::string("Joystick") + d + stick);
    appendKeys(k, {"JoystickZStopA", "JoystickZInA", "JoystickZOutA", "JoystickZStopB", "JoystickZInB",
                   "JoystickZOutB"});
    appendKeys(k, {"StreamDeckButtonDown", "StreamDeckButtonUp", "StreamDeckTap", "StreamDeckDialDown",
                   "StreamDeckDialUp", "StreamDeckDialRotate"});
    appendKeys(k, {"Voice", "ReplayBase"});
    // Fifteen names, "ReplayA" to "ReplayO"; "ReplayBase" is appended separately before them.
    appendLetterKeys(k, "Replay", 'A', 'O');
    appendKeys(k, {"Modifiers"});
    return k;
}

// Built before main, like the other option tables.
const KeyList& keyNameList = keyNames();
}  // namespace

const std::vector<std::string>& keyNames()
{
    // Built once, on the first call, so a static initialiser in another source file can call this
    // before keyNameList is set. The reference stays valid while the program runs.
    static const KeyList names = buildKeyNames();
    return names;
}

// Picks the known modifiers by name instead of walking the list, which fixes the order and drops
// repeats. {"Alt", "Meta"} with "F1" and "+" gives "Ctrl+Alt+F1".
std::string keysText(const std::vector<std::string>& modifiers, const std::string& key, const std::string& separator)
{
    const auto has = [&](const char* name) { return std::find(modifiers.begin(), modifiers.end(), name) != modifiers.end(); };
    std::vector<std::string> parts;
    // Either name adds one "Ctrl", so a stored list need not go through normaliseKeys first.
    if (has("Ctrl") || has("Meta"))
        parts.emplace_back("Ctrl");
    if (has("Shift"))
        parts.emplace_back("Shift");
    if (has("Alt"))
        parts.emplace_back("Alt");
    // Without a key the modifiers stand alone, as in "Ctrl+Shift", with no separator at the end.
    if (!key.empty())
        parts.push_back(key);
    std::string text;
    // The separator goes before each part but the first, which is recognised by `text` still being
    // empty. This works because no part is empty. With no parts the result is an empty string.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace kvn
