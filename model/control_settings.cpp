/*
 * Lists the members each control record keeps in its JSON form, and measures how much of
 * settings.json a list of shortcuts would fill. pastKeptShortcuts adds up keptBytes over the list
 * and answers with a reason when the number or the sum goes past its limit. The sum is meant as an
 * upper bound, so a new text or list in Shortcut has to be counted in keptBytes too.
 */
#include "model/control_settings.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(WebSettings, enabled, port, callPort, telestrator, telestratorSource, telestratorQuality,
           telestratorHw, username, password, allowWithoutLogin, allowedOrigins, allowLocal, enhancedSecurity, lanOnly,
           tcpEnabled, tcpLanOnly, tcpPort, callCloud, callServer, callId, callToken, callAddress, unopenedPassword)

KVN_RECORD(MidiTrigger, channel, note, type)

KVN_RECORD(Shortcut, id, key, modifiers, colour, image, button, fn, input, value, duration, assignToInputNumber,
           title, description1, description2, display, local, showInWeb, showInTelestrator, disabled, extraKeys,
           midi, mix, storedBy)

KVN_RECORD(Activator, id, control, channel, noteFrom, noteTo, event, input, type, value, local, device)

KVN_RECORD(UserScript, id, name, code, local, storedBy)

namespace {

// What a shortcut takes besides its texts: every key, indented at its
// depth in settings.json, numbers at their longest, a MIDI trigger; and
// what each entry of its key lists adds. Checked against the writer in
// the tests.
constexpr std::size_t kShortcutFrameBytes = 1100;
constexpr std::size_t kListEntryBytes = 12;
constexpr std::size_t kStoredByBytes = 90;  // "storedBy" with its way, indented

}  // namespace

// Starts from the fixed frame, which already allows for a MIDI trigger, then adds each text at its
// escaped length, since a quote or a control character takes more bytes in the file than in
// memory.
std::size_t keptBytes(const Shortcut& s)
{
    std::size_t bytes = kShortcutFrameBytes;
    for (const std::string* text : {&s.id, &s.key, &s.fn, &s.input, &s.value, &s.title, &s.description1,
                                    &s.description2, &s.display})
        bytes += jsonEscapedSize(*text);
    for (const std::optional<std::string>* text : {&s.colour, &s.image})
        bytes += *text ? jsonEscapedSize(**text) : 0;
    if (s.midi)
        bytes += jsonEscapedSize(s.midi->type);
    if (s.storedBy)
        bytes += kStoredByBytes + jsonEscapedSize(s.storedBy->peer);
    for (const std::vector<std::string>* list : {&s.modifiers, &s.extraKeys})
        for (const std::string& text : *list)
            bytes += kListEntryBytes + jsonEscapedSize(text);
    return bytes;
}

std::string pastKeptShortcuts(const std::vector<Shortcut>& shortcuts)
{
    // Checked first, so a list that is too long is refused without measuring its texts; exactly
    // kMostKeptShortcuts entries still pass.
    if (shortcuts.size() > kMostKeptShortcuts)
        return "The shortcuts would number " + std::to_string(shortcuts.size()) + ": settings.json keeps at most " +
               std::to_string(kMostKeptShortcuts);
    std::size_t bytes = 0;
    for (const Shortcut& shortcut : shortcuts)
        bytes += keptBytes(shortcut);
    // The size is rounded up to whole megabytes: a sum one byte past 8 MB is reported as 9 MB, not
    // as the limit itself.
    if (bytes > kMostKeptShortcutBytes)
        return "The shortcuts would take " + std::to_string((bytes + (std::size_t(1) << 20) - 1) >> 20) +
               " MB of settings.json: they may take at most " + std::to_string(kMostKeptShortcutBytes >> 20) + " MB";
    return {};
}

}  // namespace kvn
