/*
 * Derives display texts from a shortcut's key prefix and its optional MIDI binding, without
 * changing anything.
 */
#include "ui/settings/shortcut_texts.h"

#include "app/key_names.h"
#include "model/control_settings.h"

namespace kvn {

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// The binding is tested first, so a shortcut with one counts as MIDI whatever its key says. A key
// with no known prefix falls through to Keyboard.
QString shortcutCategory(const Shortcut& shortcut)
{
    if (shortcut.midi || startsWith(shortcut.key, "MIDI"))
        return QStringLiteral("MIDI");
    if (startsWith(shortcut.key, "Joystick"))
        return QStringLiteral("Joystick");
    if (startsWith(shortcut.key, "Surface") || startsWith(shortcut.key, "StreamDeck"))
        return QStringLiteral("Surface");
    return QStringLiteral("Keyboard");
}

QString shortcutKeysText(const Shortcut& shortcut)
{
    if (!shortcut.midi)
        return QString::fromStdString(keysText(shortcut.modifiers, shortcut.key, " + "));
    const MidiTrigger& midi = *shortcut.midi;
    // The channel part brings its own trailing space, so channel 0 leaves no gap: key "F1",
    // ControlChange, channel 0, note 7 reads "MIDI CC 7".
    return QStringLiteral("%1 %2 %3%4")
        .arg(startsWith(shortcut.key, "MIDI") ? QString::fromStdString(shortcut.key) : QStringLiteral("MIDI"),
             midi.type == "ControlChange" ? QStringLiteral("CC") : QStringLiteral("Note"),
             midi.channel != 0 ? QStringLiteral("Ch%1 ").arg(midi.channel) : QString())
        .arg(midi.note);
}

}  // namespace kvn
