// Overlay channels: an input in, out (animated by the tick) and off again,
// with the input's automatic play, restart and pause, the channels' events,
// the preview-overlay slots, and the layers the render plan draws.
#include "engine/engine.h"

#include "model/store.h"
#include "render/transition_effects.h"

#include <algorithm>
#include <limits>

namespace kvn {

namespace {

bool validChannel(const ProductionState& show, int channel)
{
    return channel >= 0 && channel < kOverlayChannels && std::size_t(channel) < show.overlays.size();
}

TransitionSlot channelSettings(const ProductionState& show, int channel)
{
    return std::size_t(channel) < show.overlaySettings.size() ? show.overlaySettings[std::size_t(channel)]
                                                              : TransitionSlot{};
}

// 0 means "not on": a channel switched on at time 0 still counts as on.
double onSinceStamp(double now) { return std::max(now, std::numeric_limits<double>::min()); }
}  // namespace

void Engine::overlayIn(int channel, const std::string& input)
{
    if (!validChannel(store_->state, channel))
        return;
    const std::string key = input;  // `input` may live in the show
    const OverlayState& overlay = store_->state.overlays[std::size_t(channel)];
    if (overlay.input && *overlay.input != key && overlay.phase != "off")
        overlayOff(channel);
    const TransitionSlot settings = channelSettings(store_->state, channel);
    const double duration = settings.effect == "Cut" ? 0.0 : settings.effectDuration;
    const bool animated = duration > 0;
    store_->patch(
        [&](ProductionState& show) {
            OverlayState& entry = show.overlays[std::size_t(channel)];
            entry.input = key;
            entry.lastInput = key;
            entry.phase = animated ? "in" : "on";
            entry.progress = animated ? 0.0 : 1.0;
        },
        false);
    const double now = nowMs();
    overlayAnimations[std::size_t(channel)] = {
        .start = now, .duration = duration, .onSince = animated ? 0.0 : onSinceStamp(now), .active = true};

    if (const InputState* shown = store_->inputByKey(key)) {
        const bool autoRestart = shown->autoRestart;
        const bool autoPlay = shown->autoPlay;
        if (autoRestart)
            restart(key);
        shown = store_->inputByKey(key);
        if (shown && autoPlay && shown->state != "Running")
            play(key);
        if (InputState* title = store_->inputByKey(key); title && title->gt)
            title->gt->animating = true;
        fireTriggers(key, "OnOverlayIn");
    }
    computeTally();
}

void Engine::overlayOut()
{
    for (int channel = 0; channel < kDrawnOverlayChannels; ++channel)
        overlayOut(channel);
}

void Engine::overlayToggle(int channel)
{
    if (!validChannel(store_->state, channel))
        return;
    const OverlayState& overlay = store_->state.overlays[std::size_t(channel)];
    if (overlay.input && overlay.phase != "off") {
        overlayOut(channel);
        return;
    }
    if (overlay.lastInput)
        overlayIn(channel, std::string(*overlay.lastInput));
}

void Engine::overlayInput(int channel, const std::string& input)
{
    if (!validChannel(store_->state, channel))
        return;
    const OverlayState& overlay = store_->state.overlays[std::size_t(channel)];
    // A channel going out with this input comes back in.
    if (overlay.input == input && (overlay.phase == "in" || overlay.phase == "on"))
        overlayOut(channel);
    else
        overlayIn(channel, input);
}

void Engine::togglePreviewOverlay(int slot, const std::string& input)
{
    if (slot < 0 || std::size_t(slot) >= previewOverlays.size())
        return;
    std::string& held = previewOverlays[std::size_t(slot)];
    held = held == input ? std::string() : input;
    store_->touch();  // the slots are not part of the show
}

std::vector<Engine::OverlayLayer> Engine::overlayLayers(bool previewSide) const
{
    const ProductionState& show = store_->state;
    std::vector<OverlayLayer> layers;
    const int channels = std::min<int>(kDrawnOverlayChannels, int(show.overlaySettings.size()));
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
                          .effect = effectIndex(settings.effect),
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
    const TransitionSlot settings = channelSettings(show, channel);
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
    if (const InputState* shown = store_->inputByKey(key)) {
        // An input that stays on air through the programme keeps playing.
        if (shown->autoPause) {
            computeTally();
            if (!programme_.contains(sourceInputId(key)))
                pause(key);
        }
        if (InputState* title = store_->inputByKey(key); title && title->gt)
            title->gt->animating = false;
    }
    fireTriggers(key, "OnOverlayOut");
    computeTally();
}

}  // namespace kvn
