#include "remote/shortcuts/midi_messages.h"

#include "model/control_settings.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kvn {
namespace {

// Halves away from zero, clamped while still a double.
int roundedLevel(double value, double top)
{
    if (std::isnan(value))
        return 0;
    return int(std::lround(std::clamp(value, 0.0, top)));
}

// The longest decimal prefix after white space; nullopt when none.
std::optional<double> leadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin)
        return std::nullopt;
    return number;
}

bool isLevelKind(const std::string& type)
{
    return type == "Fader" || type == "Behringer CMD Encoder Ring" || type == "Behringer CMD Pitch Meter";
}

}  // namespace

std::optional<MidiEventInfo> decodeMidi(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const int kind = bytes[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xB0)
        return std::nullopt;
    MidiEventInfo event;
    event.type = kind == 0xB0 ? "ControlChange" : "Note";
    event.channel = (bytes[0] & 0x0F) + 1;
    event.number = bytes[1] & 0x7F;
    event.value = kind == 0x80 || bytes.size() < 3 ? 0 : bytes[2] & 0x7F;
    event.on = event.value > 0;
    return event;
}

MidiRun midiRun(const Shortcut& shortcut, const MidiEventInfo& event)
{
    if (!shortcut.midi || shortcut.disabled || shortcut.midi->type != event.type ||
        shortcut.midi->note != event.number || (shortcut.midi->channel != 0 && shortcut.midi->channel != event.channel))
        return {};
    if (event.type == "Note") {
        if (shortcut.key == "MIDINoteOff")
            return {!event.on, {}};
        return {event.on, {}};
    }
    static const QRegularExpression levels(QStringLiteral("Volume|Gain|Balance|Alpha|Zoom|Pan"));
    if (shortcut.fn.find("Fader") != std::string::npos)
        return {true, std::to_string(roundedLevel(event.value / 127.0 * 255.0, 255))};
    if (levels.match(QString::fromStdString(shortcut.fn)).hasMatch())
        return {true, std::to_string(roundedLevel(event.value / 127.0 * 100.0, 100))};
    return {event.on, {}};
}

int activatorLevel(const Activator& activator, const std::string& value)
{
    const std::optional<double> number = leadingNumber(value);
    if (isLevelKind(activator.type))
        return roundedLevel(number.value_or(0.0) * 127.0, 127);
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool on = lower == "1" || lower == "true" || (number && *number > 0);
    if (!on)
        return 0;
    return activator.value > 0 ? int(std::min(std::trunc(activator.value), 127.0)) : 127;
}

std::array<std::uint8_t, 3> midiMessage(const std::string& control, int channel, int number, int level)
{
    const int status = (control == "Note" ? 0x90 : 0xB0) | ((std::max(channel, 1) - 1) & 0x0F);
    return {std::uint8_t(status), std::uint8_t(number & 0x7F), std::uint8_t(std::clamp(level, 0, 127))};
}

bool isOwnMidiPort(const std::string& name)
{
    for (const char* own : {"Kavren Shortcuts", "Kavren Activators", "Midi Through"})
        if (name.find(own) != std::string::npos)
            return true;
    return false;
}

std::optional<int> joystickButtonOf(const Shortcut& shortcut)
{
    if (!shortcut.extraKeys.empty() && !shortcut.extraKeys.front().empty()) {
        const std::string& first = shortcut.extraKeys.front();
        if (std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int button = 0;
            const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), button);
            if (error != std::errc() || end != first.data() + first.size())
                return std::nullopt;
            return button;
        }
    }
    return shortcut.button.value_or(0);
}

}  // namespace kvn
