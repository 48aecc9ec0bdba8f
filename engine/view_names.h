#pragma once
// Source names as settings, functions and windows write them ("Output 2",
// "External 1", "Input 5", "Mix 2", "Preview", an input's title, "MAB")
// turned into the rendered view to capture and the channel count of a sound.
// GUI thread.
#include "render/view_kind.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct AppSettings;
struct InputState;

// What names resolve against; the process engine's, or a test's own.
struct ViewNameContext {
    const AppSettings& settings;
    const std::vector<InputState>& inputs;
    // An input by number, title or key; null when none.
    std::function<const InputState*(const std::string& text)> input;
    // The n-th Mix input's key for text n, else "main".
    std::function<std::string(const std::string& text)> mix;
};

// Callers pass depth 0; a name resolved through another gets depth + 1, and
// output chains end at depth 3 with the programme view.
ViewKind viewKindFor(const ViewNameContext& context, const std::string& name, int depth = 0);

// The output view with only the overlay channels set in `overlays` (a
// channel beyond the list counts as shown); any other view unchanged.
ViewKind maskedOutputView(const ViewKind& view, const std::vector<bool>& overlays);
// The view through black and white levels (0 and 255 change nothing); a
// view that has a range already gets the two composed.
ViewKind applyLevels(const ViewKind& view, int black, int white);

// "Master", "Headphones", "BusA" … "BusG", "ch:…", "mm:…" give 2; other
// names 2 per letter M and A to G, and 2 when that makes less.
int audioSourceChannels(const std::string& name);

}  // namespace kvn
