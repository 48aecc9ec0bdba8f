/*
 * Builds ready-made shortcut lists, one builder function per controller. builtinTemplates() only
 * pairs names with builders, so no ids are drawn until a caller runs a template's function. The
 * builders go through three helpers, for keys, MIDI and joystick buttons, and these start from
 * newShortcut() and overwrite the fields they need. joystickButtonOf() reads back the button
 * number that joystickButtonShortcut() stores as text, so the two must keep the same format.
 */
#include "ui/controls/controller_templates.h"

#include "model/uuid.h"

#include <limits>
#include <string>
#include <utility>

namespace kvn {
namespace {

// The last three parameters default to empty because few rows need them. They are positional, so a
// row that wants only `value` must pass {} for the title and the modifiers, as ptzJoystick() does.
Shortcut keyShortcut(std::string key, std::string fn, std::string input, double duration,
                     std::string title = {}, std::vector<std::string> modifiers = {}, std::string value = {})
{
    Shortcut s = newShortcut();
    s.key = std::move(key);
    s.fn = std::move(fn);
    s.input = std::move(input);
    s.duration = duration;
    s.title = std::move(title);
    s.modifiers = std::move(modifiers);
    s.value = std::move(value);
    return s;
}

// The key "MIDINoteOn" and the trigger type "Note" belong together, the same pairing the Find
// Control window produces. The trigger holds channel, number and type in that order, and these
// notes are put on channel 0.
Shortcut midiNoteShortcut(int note, std::string fn, std::string input, double duration)
{
    Shortcut s = newShortcut();
    s.key = "MIDINoteOn";
    s.fn = std::move(fn);
    s.input = std::move(input);
    s.duration = duration;
    s.midi = MidiTrigger{0, note, "Note"};
    return s;
}

// Takes no duration: the field keeps what newShortcut() leaves there, as the rows built with this
// set a volume and time nothing.
Shortcut midiControlChangeShortcut(int controller, std::string fn, std::string input)
{
    Shortcut s = newShortcut();
    s.key = "MIDIControlChange";
    s.fn = std::move(fn);
    s.input = std::move(input);
    s.midi = MidiTrigger{0, controller, "ControlChange"};
    return s;
}

Shortcut joystickButtonShortcut(int button, std::string fn, std::string value, double duration, bool onRelease)
{
    Shortcut s = newShortcut();
    s.key = onRelease ? "JoystickButtonUp" : "JoystickButtonDown";
    s.fn = std::move(fn);
    s.value = std::move(value);
    s.duration = duration;
    // The button goes in as decimal text in the first extra key, the place joystickButtonOf()
    // looks. Button 9 is stored as "9" and read back as 9.
    s.extraKeys = {std::to_string(button)};
    return s;
}

// `i` must lie inside the literal. The loop bounds in defaultKeyboard() therefore match the string
// lengths: 10, 9 and 7 letters.
std::string letterKey(const char* letters, int i) { return std::string(1, letters[i]); }

std::vector<Shortcut> defaultKeyboard()
{
    std::vector<Shortcut> out;
    // The digit sets the length of the fade: D1 gives 1000 and D4 gives 4000.
    for (int i = 1; i <= 4; ++i)
        out.push_back(keyShortcut("D" + std::to_string(i), "Fade", "", 1000.0 * i));
    out.push_back(keyShortcut("D0", "Cut", "", 1000));
    // Inputs count from 1 and letters from 0, so Q previews input 1 and P input 10. The next two
    // letter rows shift by one in the same way: A cuts to input 1, and M fades to input 7.
    for (int i = 0; i < 10; ++i)
        out.push_back(keyShortcut(letterKey("QWERTYUIOP", i), "PreviewInput", std::to_string(i + 1), 0));
    out.push_back(keyShortcut("OemOpenBrackets", "PreviewInputPrevious", "", 0));
    out.push_back(keyShortcut("OemCloseBrackets", "PreviewInputNext", "", 0));
    for (int i = 0; i < 9; ++i)
        out.push_back(keyShortcut(letterKey("ASDFGHJKL", i), "Cut", std::to_string(i + 1), 1000));
    for (int i = 0; i < 7; ++i)
        out.push_back(keyShortcut(letterKey("ZXCVBNM", i), "Fade", std::to_string(i + 1), 1000));
    out.push_back(keyShortcut("OemQuestion", "Fade", "", 500));
    out.push_back(keyShortcut("PageUp", "PreviewInputPrevious", "", 0));
    out.push_back(keyShortcut("PageDown", "PreviewInputNext", "", 0));
    return out;
}

std::vector<Shortcut> numericKeypad()
{
    std::vector<Shortcut> out;
    for (int i = 1; i <= 9; ++i)
        out.push_back(keyShortcut("NumPad" + std::to_string(i), "PreviewInput", std::to_string(i), 0));
    out.push_back(keyShortcut("NumPad0", "Cut", "", 0));
    out.push_back(keyShortcut("Decimal", "Fade", "", 1000));
    out.push_back(keyShortcut("Add", "OverlayInput1", "", 0));
    out.push_back(keyShortcut("Subtract", "OverlayInputAllOff", "", 0));
    out.push_back(keyShortcut("Multiply", "StartStopRecording", "", 0));
    out.push_back(keyShortcut("Divide", "FadeToBlack", "", 1000));
    return out;
}

std::vector<Shortcut> apcMini()
{
    std::vector<Shortcut> out;
    // Controllers 48 to 55 set the volume of inputs 1 to 8; the next number, 56, is left for the
    // master volume.
    for (int i = 0; i < 8; ++i)
        out.push_back(midiControlChangeShortcut(48 + i, "SetVolume", std::to_string(i + 1)));
    out.push_back(midiControlChangeShortcut(56, "SetMasterVolume", ""));
    // Rows of eight pads: first note of the row and its function.
    const std::pair<int, const char*> rows[] = {{64, "Audio"}, {0, "Cut"}, {8, "PreviewInput"}, {16, "Solo"}};
    // Each row takes eight notes in a run, so the starting notes must be at least eight apart. The
    // Solo row starts at 16, and its last pad is note 23 for input 8.
    for (const auto& [first, fn] : rows)
        for (int i = 0; i < 8; ++i)
            out.push_back(midiNoteShortcut(first + i, fn, std::to_string(i + 1), 0));
    out.push_back(midiNoteShortcut(82, "Fade", "", 1000));
    out.push_back(midiNoteShortcut(83, "Cut", "", 0));
    out.push_back(midiNoteShortcut(84, "FadeToBlack", "", 1000));
    out.push_back(midiNoteShortcut(85, "OverlayInputAllOff", "", 0));
    return out;
}

std::vector<Shortcut> xkeys24()
{
    std::vector<Shortcut> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(midiNoteShortcut(i, "PreviewInput", std::to_string(i + 1), 0));
    for (int i = 0; i < 6; ++i)
        out.push_back(midiNoteShortcut(6 + i, "Cut", std::to_string(i + 1), 0));
    // The overlay number is part of the function name here, so the input stays empty: note 14
    // becomes "OverlayInput3".
    for (int i = 0; i < 4; ++i)
        out.push_back(midiNoteShortcut(12 + i, "OverlayInput" + std::to_string(i + 1), "", 0));
    const std::pair<const char*, double> rest[] = {
        {"OverlayInputAllOff", 0}, {"FadeToBlack", 1000}, {"Cut", 0},         {"Fade", 500},
        {"Fade", 1000},            {"QuickPlay", 0},      {"StartStopRecording", 0}, {"StartStopStreaming", 0}};
    // Notes 0 to 15 are taken above, and the remaining functions follow in list order, which makes
    // the order matter: "QuickPlay" is sixth and gets note 21. A row inserted in the middle would
    // move every later function to another button.
    int note = 16;
    for (const auto& [fn, duration] : rest)
        out.push_back(midiNoteShortcut(note++, fn, "", duration));
    return out;
}

std::vector<Shortcut> streamDeck15()
{
    std::vector<Shortcut> out;
    // The keys start at F13, so n = 1 to 5 gives F13 to F17 here and F18 to F22 in the Cut loop
    // below.
    for (int n = 1; n <= 5; ++n)
        out.push_back(keyShortcut("F" + std::to_string(12 + n), "PreviewInput", std::to_string(n), 0,
                                  "PVW " + std::to_string(n)));
    for (int n = 1; n <= 5; ++n)
        out.push_back(keyShortcut("F" + std::to_string(17 + n), "Cut", std::to_string(n), 0, "CUT " + std::to_string(n)));
    out.push_back(keyShortcut("F23", "Cut", "", 0, "CUT"));
    out.push_back(keyShortcut("F24", "Fade", "", 1000, "FADE"));
    // F24 has been used, so the last three buttons return to F13, F14 and F15 with Shift. The
    // modifier alone tells them from the PreviewInput rows on the same keys.
    out.push_back(keyShortcut("F13", "FadeToBlack", "", 1000, "FTB", {"Shift"}));
    out.push_back(keyShortcut("F14", "StartStopRecording", "", 0, "REC", {"Shift"}));
    out.push_back(keyShortcut("F15", "StartStopStreaming", "", 0, "STREAM", {"Shift"}));
    return out;
}

std::vector<Shortcut> ptzJoystick()
{
    std::vector<Shortcut> out;
    // One direction word completes both names, so "UpRight" ties "JoystickPadUpRight" to
    // "PTZMoveUpRight". A direction must be spelled the same way in both.
    for (const char* dir : {"Up", "UpRight", "Right", "DownRight", "Down", "DownLeft", "Left", "UpLeft"})
        out.push_back(keyShortcut(std::string("JoystickPad") + dir, std::string("PTZMove") + dir, "", 0, {}, {}, "0.5"));
    out.push_back(keyShortcut("JoystickPadCenter", "PTZMoveStop", "", 0));
    out.push_back(joystickButtonShortcut(0, "Cut", "", 0, false));
    out.push_back(joystickButtonShortcut(1, "Fade", "", 500, false));
    out.push_back(joystickButtonShortcut(2, "PreviewInputPrevious", "", 0, false));
    out.push_back(joystickButtonShortcut(3, "PreviewInputNext", "", 0, false));
    out.push_back(joystickButtonShortcut(4, "PTZZoomOut", "0.5", 0, false));
    out.push_back(joystickButtonShortcut(5, "PTZZoomIn", "0.5", 0, false));
    // Zooming uses two entries per button: pressing 4 or 5 starts it, and letting go sends the
    // stop. Without these release entries no shortcut in this set would end a zoom.
    out.push_back(joystickButtonShortcut(4, "PTZZoomStop", "", 0, true));
    out.push_back(joystickButtonShortcut(5, "PTZZoomStop", "", 0, true));
    out.push_back(joystickButtonShortcut(9, "PTZHome", "", 0, false));
    return out;
}

}  // namespace

const QStringList& controllerModels()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList models = {
        "Keyboard",          "ShuttlePro v2",      "LaunchControlXL", "AKAI APC40 MKII",
        "Joystick / XBOX Controller", "X-keys / MIDI Note", "MIDI ControlChange", "AKAI APC Mini",
        "X-keys Video Switcher Kit",  "X-keys XKE-64 Replay v3", "X-keys XKE-64 Replay", "Stream Deck 15"};
    return models;
}

std::vector<Template> builtinTemplates()
{
    // The second string must equal a controllerModels() entry letter for letter. The third is the
    // builder itself, not its result, so each run of it makes a new list.
    return {
        {"Default Keyboard", "Keyboard", defaultKeyboard},
        {"Numeric Keypad", "Keyboard", numericKeypad},
        {"Audio AKAI APC Mini", "AKAI APC Mini", apcMini},
        {"X-Keys 24", "X-keys / MIDI Note", xkeys24},
        {"Stream Deck 15", "Stream Deck 15", streamDeck15},
        {"PTZ Joystick - XBOX Controller", "Joystick / XBOX Controller", ptzJoystick},
    };
}

Shortcut newShortcut()
{
    Shortcut s;
    // The id is drawn here, so entries that share a key and function, such as two copies of one
    // template, still differ by id.
    s.id = makeUuid();
    s.key = "None";
    s.display = "Default";
    s.showInWeb = true;
    return s;
}

// An answer of 0 can mean button 0 as well as a different kind of shortcut, a missing extra key or
// unreadable text. Callers that must tell these apart have to look at the key and the extra keys
// themselves.
int controls::joystickButtonOf(const Shortcut& shortcut)
{
    if (shortcut.key != "JoystickButtonDown" && shortcut.key != "JoystickButtonUp")
        return 0;
    if (shortcut.extraKeys.empty() || shortcut.extraKeys.front().empty())
        return 0;
    int value = 0;
    for (char c : shortcut.extraKeys.front()) {
        // One character that is not a digit voids the whole entry: "12a" reads as 0, not 12, and
        // so does "-1".
        if (c < '0' || c > '9')
            return 0;
        // An entry too long for an int reads as 0 rather than wrapping.
        if (value > (std::numeric_limits<int>::max() - (c - '0')) / 10)
            return 0;
        // Adds one digit at a time: "12" goes from 1 to 1 * 10 + 2 = 12. The test above divides
        // instead of multiplying, so it cannot overflow itself; with a 32-bit int, "2147483647"
        // still passes and "2147483648" reads as 0.
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace kvn
