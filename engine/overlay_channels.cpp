// Overlay channels as the tick animates them and the render plan draws them.
#include "engine/engine.h"

#include "model/option_tables.h"
#include "model/store.h"

#include <algorithm>

namespace kvn {

namespace {
constexpr int kDrawnChannels = 8;  // channels 9 to 16 hold stinger settings only

bool validChannel(const ProductionState& show, int channel)
{
    return channel >= 0 && channel < kOverlayChannels && std::size_t(channel) < show.overlays.size();
}
}  // namespace

std::vector<Engine::OverlayLayer> Engine::overlayLayers(bool previewSide) const
{
    const ProductionState& show = store_->state;
    std::vector<OverlayLayer> layers;
    const int channels = std::min<int>(kDrawnChannels, int(show.overlaySettings.size()));
    for (int c = 0; c < channels; ++c) {
        const TransitionSlot& settings = show.overlaySettings[std::size_t(c)];
        std::string input;
        double visibility = 1;
        if (previewSide) {
            input = previewOverlays[std::size_t(c)];
        } else if (std::size_t(c) < show.overlays.size()) {
            const OverlayState& overlay = show.overlays[std::size_t(c)];
            if (overlay.input && overlay.phase != "off") {
                input = *overlay.input;
                visibility = overlay.phase == "in" ? overlay.progress
                             : overlay.phase == "out" ? 1 - overlay.progress
                                                      : 1.0;
            }
        }
        if (input.empty())
            continue;
        layers.push_back({.input = std::move(input),
                          .settings = settings,
                          .visibility = visibility,
                          .effect = std::max(rowIndex(transitionEffects, settings.effect), 0),
                          .channel = c});
    }
    return layers;
}

// Starts the channel's out animation, from as far as it came in.
void Engine::overlayOut(int channel)
{
    const ProductionState& show = store_->state;
    if (!validChannel(show, channel))
        return;
    const OverlayState& overlay = show.overlays[std::size_t(channel)];
    if (overlay.phase == "off" || overlay.phase == "out")
        return;
    const bool hasSettings = std::size_t(channel) < show.overlaySettings.size();
    const TransitionSlot settings = hasSettings ? show.overlaySettings[std::size_t(channel)] : TransitionSlot{};
    if (settings.effect == "Cut" || settings.effectDuration <= 0) {
        overlayOff(channel);
        return;
    }
    const double duration = settings.effectDuration;
    const double shown = overlay.phase == "in" ? overlay.progress : 1.0;
    store_->patch(
        [&](ProductionState& s) {
            s.overlays[std::size_t(channel)].phase = "out";
            s.overlays[std::size_t(channel)].progress = 1 - shown;
        },
        false);
    overlayAnimations[std::size_t(channel)] = {
        .start = nowMs() - (1 - shown) * duration, .duration = duration, .onSince = 0, .active = true};
}

// Empties the channel at once.
void Engine::overlayOff(int channel)
{
    if (!validChannel(store_->state, channel) || !store_->state.overlays[std::size_t(channel)].input)
        return;
    const std::string key = *store_->state.overlays[std::size_t(channel)].input;
    store_->patch(
        [&](ProductionState& s) {
            OverlayState& overlay = s.overlays[std::size_t(channel)];
            overlay.phase = "off";
            overlay.progress = 0;
            overlay.input.reset();
        },
        false);
    overlayAnimations[std::size_t(channel)] = {};
    fireTriggers(key, "OnOverlayOut");
    computeTally();
}

}  // namespace kvn
