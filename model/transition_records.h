#pragma once
// The show's transition and overlay records: the four transition buttons,
// the run state of the overlay channels and their transition settings.
#include "model/json.h"
#include "model/layer_settings.h"

#include <optional>
#include <string>

namespace kvn {

struct TransitionSetting {
    std::string effect = "Fade";  // a transition effect name; "Cut" switches at once
    double duration = 500.0;      // ms

    bool operator==(const TransitionSetting&) const = default;
};
KVN_DECLARE_RECORD(TransitionSetting);

// The run state of one overlay channel.
struct OverlayState {
    std::optional<std::string> input;      // key of the input shown
    std::optional<std::string> lastInput;  // kept when the channel is switched off
    std::string phase = "off";             // as saved; code reads and writes it through overlayPhase
    double progress = 0.0;

    bool operator==(const OverlayState&) const = default;
};
KVN_DECLARE_RECORD(OverlayState);

// Where an overlay channel is: its "phase" text.
enum class OverlayPhase {
    Off,  // nothing shown
    In,   // transitioning in; `progress` runs 0 to 1
    On,   // shown
    Out,  // transitioning out; `progress` runs 0 to 1
};

// "off", "in", "on", "out".
const char* overlayPhaseText(OverlayPhase phase);
// The phase a channel's text names; none for a text this program does not
// know (kept as it was read, and equal to none of the four).
std::optional<OverlayPhase> overlayPhase(const OverlayState& overlay);
void setOverlayPhase(OverlayState& overlay, OverlayPhase phase);

// The transition settings of one overlay channel (entries 1-8) or stinger
// (entries 9-16).
struct TransitionSlot {
    std::string type = "Fullscreen";  // Fullscreen or PictureInPicture
    std::string effect = "Fade";
    double effectDuration = 500.0;
    double duration = 0.0;  // auto take-out after this long; 0: never
    bool durationFrames = false;
    std::optional<std::string> stingerInput;
    double stingerCutPoint = 0.0;
    bool stingerFrames = false;
    bool displayUnderneath = false;
    double alpha = 255.0;
    Position pip{.zoom = 0.5, .panX = 0.5, .panY = -0.5};
    LayerBorder border;
    std::optional<std::string> stingerMatte;
    std::string matteChannel = "Alpha";  // Alpha or Luma
    bool matteInvert = false;
    bool matteOver = false;
    int stingerAlso = 0;  // 1-8: that stinger plays too; anything else: none

    bool operator==(const TransitionSlot&) const = default;
};
KVN_DECLARE_RECORD(TransitionSlot);

}  // namespace kvn
