#pragma once
// What the engine decides a multiview shows, tile by tile; the compositor
// draws it.
#include <string>
#include <vector>

namespace kvn {

// The tally border a multiview tile shows.
enum class TileTally : int { None = 0, Preview = 1, Programme = 2 };

struct MultiviewTile {
    std::string view{};   // an input key, "preview", "output", a Mix input key, or empty (nothing)
    std::string label{};
    TileTally tally = TileTally::None;
    float levelLeft = -1.0f;  // -1: the tile has no meter
    float levelRight = -1.0f;

    bool operator==(const MultiviewTile&) const = default;
};

struct MultiviewOverlay {
    int layout = 0;  // index into the multiview layouts
    bool titleTop = true;
    std::vector<MultiviewTile> tiles{};
    std::string alert{};  // the status alert while it is in its visible half-second
    std::string previewColour = "#E08000";
    std::string programColour = "#C00000";

    bool operator==(const MultiviewOverlay&) const = default;
};

}  // namespace kvn
