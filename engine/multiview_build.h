#pragma once
// What each tile of a multiview shows, its label, tally and meter, from the
// multiview settings and the state of the show. GUI thread.
#include "render/multiview_overlay.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace kvn {

struct AppSettings;
struct InputState;
struct ProductionState;
struct StereoLevel;

// What the builder reads of the engine; the engine's own, or a test's.
struct MultiviewSources {
    const AppSettings& settings;
    const ProductionState& show;
    // A mix's preview and active input keys.
    std::function<std::pair<std::optional<std::string>, std::optional<std::string>>(const std::string& mix)> mixPA;
    // An input named as a function's Input parameter names it; null when none.
    std::function<const InputState*(const std::string& text)> resolve;
    const std::set<std::string>& programme;
    const std::set<std::string>& preview;
    // Latest levels of the master (bus letter 0) or of bus 'A' … 'G'.
    std::function<StereoLevel(char bus)> levels;
    std::string alert;  // the status alert now, blanked on every other half-second
};

// Multiview `index` (0 or 1); none when the settings have no such entry.
std::optional<MultiviewOverlay> buildMultiviewOverlay(const MultiviewSources& sources, int index);

}  // namespace kvn
