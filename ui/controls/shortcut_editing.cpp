/*
 * Carries a shortcut from the stored list into a draft and back. openDraft() moves the gamepad
 * button and the MIDI binding out of the record into fields of their own, the editing helpers
 * change the draft or its lists, and savedShortcut() folds those fields back in, dropping what the
 * final key does not use. storeShortcut() then puts the result in the list. The two conversions
 * mirror each other, so a change to how one treats the button or the binding needs the same change
 * in the other.
 */
#include "ui/controls/shortcut_editing.h"

#include "app/function_catalog.h"
#include "app/key_names.h"
#include "ui/controls/controller_templates.h"
#include "ui/controls/shortcut_targets.h"

#include <algorithm>
#include <array>

namespace kvn {
namespace {

constexpr std::string_view kCapturedButton = "JoystickButtonDown:";
constexpr std::array<const char*, 4> kModifierOrder = {"Ctrl", "Shift", "Alt", "Meta"};
constexpr int kCountdownMinutes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 45, 60};
constexpr double kNewDurationMs = 1000;

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int modifierRank(const std::string& name)
{
    // A name not in the table gets rank 4, the table's size, and so sorts behind the four known
    // ones; the match is case-sensitive.
    const auto at = std::find(kModifierOrder.begin(), kModifierOrder.end(), name);
    return int(at - kModifierOrder.begin());
}

// A run of digits as a button number; longer than an int reads as 0.
int buttonNumber(std::string_view digits)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, so stoi cannot throw: "12"
    // gives 12, "1234567890" gives 0.
    if (!allDigits(digits) || digits.size() > 9)
        return 0;
    return std::stoi(std::string(digits));
}

}  // namespace

bool isMidiKey(std::string_view key)
{
    return key == "MIDINoteOn" || key == "MIDINoteOff" || key == "MIDIControlChange";
}

bool isJoystickKey(std::string_view key) { return key == "JoystickButtonDown" || key == "JoystickButtonUp"; }

ShortcutDraft openDraft(const std::vector<Shortcut>& shortcuts, const std::vector<InputState>& inputs,
                        const std::string& id)
{
    ShortcutDraft draft;
    const auto hasId = [&id](const Shortcut& s) { return s.id == id; };
    const auto found = std::find_if(shortcuts.rbegin(), shortcuts.rend(), hasId);
    // An empty id means a new shortcut, even if a stored record has an empty id.
    if (id.empty() || found == shortcuts.rend()) {
        draft.shortcut = newShortcut();
        draft.shortcut.key = "A";
        draft.shortcut.duration = kNewDurationMs;
    } else {
        draft.isNew = false;
        draft.shortcut = *found;
        draft.button = controls::joystickButtonOf(*found);
        // The button is put back on saving; left here as well, it would be listed twice after each
        // edit.
        std::erase_if(draft.shortcut.extraKeys, [](const std::string& key) { return allDigits(key); });
        draft.shortcut.input = normalizeShortcutInput(inputs, found->input);
    }
    draft.shortcut.modifiers = normaliseKeys(draft.shortcut.modifiers);
    // A record without a binding leaves the draft's default in place, ready if a MIDI key is
    // picked later.
    if (draft.shortcut.midi)
        draft.midi = *draft.shortcut.midi;
    return draft;
}

Shortcut savedShortcut(const ShortcutDraft& draft, const std::vector<InputState>& inputs)
{
    // Works on a copy: the draft keeps its modifiers, mix and MIDI binding, so switching the key
    // back loses nothing.
    Shortcut saved = draft.shortcut;
    if (!functionUsesMix(saved.fn))
        saved.mix = 0;
    if (isMidiKey(saved.key) || isJoystickKey(saved.key))
        saved.modifiers.clear();
    saved.input = convertShortcutInput(inputs, saved.input, saved.assignToInputNumber);
    // Button 3 with the extra keys {"B"} is stored as {"3", "B"}.
    if (isJoystickKey(saved.key))
        saved.extraKeys.insert(saved.extraKeys.begin(), std::to_string(draft.button));
    if (isMidiKey(saved.key)) {
        saved.midi = draft.midi;
        // The type follows the key, whatever the draft holds: both note keys store "Note".
        saved.midi->type = saved.key == "MIDIControlChange" ? "ControlChange" : "Note";
    } else {
        saved.midi.reset();
    }
    return saved;
}

void storeShortcut(std::vector<Shortcut>& shortcuts, const Shortcut& saved)
{
    const auto hasId = [&saved](const Shortcut& s) { return s.id == saved.id; };
    const auto at = std::find_if(shortcuts.begin(), shortcuts.end(), hasId);
    if (at == shortcuts.end())
        shortcuts.push_back(saved);
    else
        *at = saved;
}

std::vector<std::string> toggledModifier(std::vector<std::string> modifiers, const std::string& name, bool on)
{
    // Removing first means that switching a modifier on twice still lists it once.
    std::erase(modifiers, name);
    if (on)
        modifiers.push_back(name);
    // Switching Ctrl on in {"Alt", "X"} gives {"Alt", "X", "Ctrl"}, sorted to {"Ctrl", "Alt",
    // "X"}. Unknown names share one rank, so the sort must be stable to keep their order.
    std::stable_sort(modifiers.begin(), modifiers.end(),
                     [](const std::string& a, const std::string& b) { return modifierRank(a) < modifierRank(b); });
    return modifiers;
}

void takeCapturedKey(ShortcutDraft& draft, const std::string& key, const std::vector<std::string>& modifiers)
{
    const std::string_view name(key);
    // "JoystickButtonDown:7" sets button 7. Without digits after the colon the whole name becomes
    // the key and the button stays as it was.
    if (name.size() > kCapturedButton.size() && name.starts_with(kCapturedButton)
        && allDigits(name.substr(kCapturedButton.size()))) {
        draft.shortcut.key = "JoystickButtonDown";
        draft.button = buttonNumber(name.substr(kCapturedButton.size()));
    } else {
        draft.shortcut.key = key;
    }
    draft.shortcut.modifiers = modifiers;
}

bool addExtraKey(std::vector<std::string>& extraKeys, const std::string& key)
{
    // The comparison is exact, case included; false tells the caller that the list is unchanged.
    if (key.empty() || key == "None" || std::find(extraKeys.begin(), extraKeys.end(), key) != extraKeys.end())
        return false;
    extraKeys.push_back(key);
    return true;
}

std::vector<std::string> shortcutKeyChoices()
{
    std::vector<std::string> choices = keyNames();
    for (const char* name :
         {"MIDINoteOn", "MIDINoteOff", "MIDIControlChange", "JoystickButtonDown", "JoystickButtonUp"})
        if (std::find(choices.begin(), choices.end(), name) == choices.end())
            choices.push_back(name);
    return choices;
}

const std::vector<CountdownPreset>& countdownPresets()
{
    // Built once on the first call, so references to the presets stay valid from then on.
    static const std::vector<CountdownPreset> presets = [] {
        std::vector<CountdownPreset> out;
        for (int minutes : kCountdownMinutes) {
            // Hours and minutes are padded to two digits: 60 gives 60 / 60 = 1 and 60 % 60 = 0,
            // hence "01:00:00".
            const QString value = QStringLiteral("%1:%2:00")
                                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
            out.push_back({minutes, QStringLiteral("%1 min  (%2)").arg(minutes).arg(value), value});
        }
        return out;
    }();
    return presets;
}

void applyCountdownPreset(Shortcut& shortcut, const CountdownPreset& preset)
{
    shortcut.value = preset.value.toStdString();
    // Only the value follows a second preset: 5 and then 10 minutes on an untitled shortcut leaves
    // the title "Countdown 5 min".
    if (shortcut.title.empty())
        shortcut.title = QStringLiteral("Countdown %1 min").arg(preset.minutes).toStdString();
}

}  // namespace kvn
