/*
 * Turns a shortcut into two strings: an identity for comparing controls and a text for display.
 * controlKey and controlText both sort the key name into MIDI, joystick button or plain key, and
 * share the helper that reads the button number. They use separate tables: one folds alias keys
 * together for the identity, the other supplies keyboard labels through keyDisplayName. The
 * functions keep no state beyond tables and patterns built on first use.
 */
#include "ui/controls/control_names.h"

#include "app/key_names.h"
#include "model/control_settings.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace kvn {
namespace {

constexpr std::string_view kPadPrefix = "JoystickPad";

// Searching backwards from position 0 can match nowhere but at the start, so the rest of the text
// is not scanned.
bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The button of a joystick shortcut: its first extra key when that is a run
// of digits, else 0.
int joystickButtonNumber(const Shortcut& shortcut)
{
    if (shortcut.extraKeys.empty())
        return 0;
    const std::string& first = shortcut.extraKeys.front();
    // At most nine digits are let through: 999999999 still fits an int, so stoi can neither
    // overflow nor meet a non-digit.
    if (first.empty() || first.size() > 9 || !std::all_of(first.begin(), first.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return 0;
    return std::stoi(first);
}

const std::map<std::string, std::string>& keyNormalisation()
{
    // Maps left, right and short names to one form, so that "LMenu", "RMenu" and "Alt" all give
    // "key:Menu".
    static const std::map<std::string, std::string> map{
        {"LShiftKey", "ShiftKey"},     {"RShiftKey", "ShiftKey"},     {"Shift", "ShiftKey"},
        {"LControlKey", "ControlKey"}, {"RControlKey", "ControlKey"}, {"Control", "ControlKey"},
        {"LMenu", "Menu"},             {"RMenu", "Menu"},             {"Alt", "Menu"},
        {"Return", "Enter"},
    };
    return map;
}

const std::map<std::string, QString>& keyDisplayTable()
{
    // Left and right variants such as "LShiftKey" have no row, as names are not folded before this
    // lookup; they are shown unchanged.
    static const std::map<std::string, QString> table{
        {"OemTilde", "`"},     {"OemMinus", "-"},          {"OemPlus", "="},        {"OemOpenBrackets", "["},
        {"OemCloseBrackets", "]"}, {"OemPipe", "\\"},      {"OemSemicolon", ";"},   {"OemQuotes", "'"},
        {"Oemcomma", ","},     {"OemPeriod", "."},         {"OemQuestion", "/"},    {"OemBackslash", "\\"},
        {"Back", "Backspace"}, {"Multiply", "Num *"},      {"Add", "Num +"},        {"Subtract", "Num -"},
        {"Divide", "Num /"},   {"Decimal", "Num ."},       {"Escape", "Esc"},       {"ControlKey", "Ctrl"},
        {"ShiftKey", "Shift"}, {"Menu", "Alt"},
    };
    return table;
}

bool isMidiNote(const std::string& key) { return key == "MIDINoteOn" || key == "MIDINoteOff"; }
bool isJoystickButton(const std::string& key) { return key == "JoystickButtonDown" || key == "JoystickButtonUp"; }

}  // namespace

QString controlKey(const Shortcut& shortcut)
{
    const std::string& key = shortcut.key;
    // Without MIDI data the number is -1, so such a shortcut gives "note:-1" or "cc:-1", apart
    // from the real numbers, which start at 0.
    const int midiNumber = shortcut.midi ? shortcut.midi->note : -1;
    if (isMidiNote(key))
        return QStringLiteral("note:%1").arg(midiNumber);
    if (key == "MIDIControlChange")
        return QStringLiteral("cc:%1").arg(midiNumber);
    if (isJoystickButton(key))
        return QStringLiteral("btn:%1").arg(joystickButtonNumber(shortcut));
    if (startsWith(key, kPadPrefix))
        return QStringLiteral("pad:") + QString::fromStdString(key.substr(kPadPrefix.size()));
    // Sorted in a copy, so the order in which modifiers were stored does not matter: Shift and
    // Ctrl with "Return" give "key:Ctrl+Shift+Enter". The folding below applies to the key;
    // modifiers go in as they are.
    std::vector<std::string> modifiers = shortcut.modifiers;
    std::sort(modifiers.begin(), modifiers.end());
    std::string out = "key:";
    for (const std::string& modifier : modifiers)
        out += modifier + "+";
    const auto& normal = keyNormalisation();
    const auto row = normal.find(key);
    out += row == normal.end() ? key : row->second;
    return QString::fromStdString(out);
}

QString controlText(const Shortcut& shortcut)
{
    const std::string& key = shortcut.key;
    if (isMidiNote(key) || key == "MIDIControlChange") {
        // With no MIDI data there is no number to show, so the raw key name stands in.
        if (!shortcut.midi)
            return QString::fromStdString(key);
        const char* kind = key == "MIDIControlChange" ? "CC" : key == "MIDINoteOff" ? "Note Off" : "Note";
        // Channel 0 is left out of the text; any other is added, as in "MIDI Note Off 36 (Ch 2)".
        const QString channel =
            shortcut.midi->channel != 0 ? QStringLiteral(" (Ch %1)").arg(shortcut.midi->channel) : QString();
        return QStringLiteral("MIDI %1 %2%3").arg(QLatin1String(kind)).arg(shortcut.midi->note).arg(channel);
    }
    if (isJoystickButton(key))
        return QStringLiteral("Joystick Button %1%2")
            .arg(joystickButtonNumber(shortcut))
            .arg(key == "JoystickButtonUp" ? QStringLiteral(" Up") : QString());
    // Pad directions take this path too, and keyDisplayName turns them into words.
    return QString::fromStdString(keysText(shortcut.modifiers, keyDisplayName(key).toStdString(), " + "));
}

QString keyDisplayName(const std::string& key)
{
    // Anchored at both ends, so "D7" matches while "Down" and "Delete" do not.
    static const QRegularExpression digitKey(QStringLiteral("^D\\d$"));
    static const QRegularExpression numPadKey(QStringLiteral("^NumPad\\d$"));
    static const QRegularExpression wordBreak(QStringLiteral("([a-z])([A-Z])"));
    const auto& table = keyDisplayTable();
    // The table is asked first; the patterns below deal with names that have no row.
    if (const auto row = table.find(key); row != table.end())
        return row->second;
    const QString name = QString::fromStdString(key);
    if (digitKey.match(name).hasMatch())
        return name.mid(1);
    if (numPadKey.match(name).hasMatch())
        return QStringLiteral("Num ") + name.mid(6);
    // The prefix is cut off, then a space goes in where a small letter meets a capital: "UpRight"
    // splits between "p" and "R", while "Up" stays whole.
    if (startsWith(key, kPadPrefix))
        return QStringLiteral("Pad ") + name.mid(qsizetype(kPadPrefix.size())).replace(wordBreak, QStringLiteral("\\1 \\2"));
    return name;
}

}  // namespace kvn
