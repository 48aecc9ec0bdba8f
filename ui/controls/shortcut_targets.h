#pragma once
// The target and mix of a shortcut as the shortcut editor offers them (two
// lists of shown text and value), the rewriting of `input` when the editor
// opens and saves a shortcut, and the one-line summary the controller
// pictures print. Pure functions over the production's input list.
#include "model/control_settings.h"
#include "model/input_state.h"

#include <QString>

#include <vector>

namespace kvn {

struct TargetItem {
    QString text;
    std::string value;  // the shortcut's `input` for this item
};

struct MixItem {
    QString text;
    int value = 1;
};

// Preview, Output, Dynamic1-4, one item per input, and the shortcut's own
// `input` as a last item when nothing above carries it.
std::vector<TargetItem> shortcutTargets(const std::vector<InputState>& inputs, const std::string& input);
// Index into shortcutTargets of the item whose value is `input`.
int shortcutTargetIndex(const std::vector<TargetItem>& items, const std::string& input);

// "1  Main (Preview / Output)" and Mix 2 to 16 named after the Mix inputs.
std::vector<MixItem> shortcutMixes(const std::vector<InputState>& inputs);
// Index into shortcutMixes selected for `mix` (clamped to 1..16).
int shortcutMixIndex(int mix);
// The `mix` stored for a chosen item value: below 2 is the main mix, 0.
int mixOfChoice(int value);

// On opening: "preview", "0", "active", "-1", "dynamicN" spellings and any
// reference to an input become their canonical form; others stay untouched.
std::string normalizeShortcutInput(const std::vector<InputState>& inputs, const std::string& input);
// On saving: an input's key, or its number when `byNumber`; others stay.
std::string convertShortcutInput(const std::vector<InputState>& inputs, const std::string& input, bool byNumber);

// "Fade Preview Mix 2 (0.5s)", "Cut 3 Input", "SetVolume 2 Input \"50\"".
QString shortcutSummary(const Shortcut& shortcut, const std::vector<InputState>& inputs);
// The same over the production in the store. GUI thread.
QString shortcutSummary(const Shortcut& shortcut);

}  // namespace kvn
