// Overlay channels: an input in, out (animated by the tick) and off again,
// with the input's automatic play, restart and pause, the channels' events,
// the preview-overlay slots, and the layers the render plan draws.
#include "engine/overlay_channels.h"

#include "engine/frame_pacer.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "engine/triggers.h"
#include "model/store.h"
#include "render/render_plan.h"
#include "render/transition_effects.h"

#include <algorithm>
#include <limits>

namespace kvn {

// The class's counts and the model's are used side by side for indexing and range checks here, so
// an index accepted by one has to be valid for the other.
static_assert(OverlayChannels::kChannels == kOverlayChannels);
static_assert(OverlayChannels::kPreviewSlots == kDrawnOverlayChannels);

namespace {

// Also checks the show's own vector, which may hold fewer channels than the constant.
bool validChannel(const ProductionState& show, int channel)
{
    return channel >= 0 && channel < kOverlayChannels && std::size_t(channel) < show.overlays.size();
}

// Returns a copy, so it stays usable after patches and triggers change the show; a channel without
// settings gets the defaults.
TransitionSlot channelSettings(const ProductionState& show, int channel)
{
    return std::size_t(channel) < show.overlaySettings.size() ? show.overlaySettings[std::size_t(channel)]
                                                              : TransitionSlot{};
}

// 0 means "not on": a channel switched on at time 0 still counts as on.
double onSinceStamp(double now) { return std::max(now, std::numeric_limits<double>::min()); }

// A title's animations run while it is shown in a channel.
void setTitleAnimating(Store& store, const std::string& key, bool on)
{
    // A key no longer in the show, or an input that is not a title, is left alone.
    const int at = store.inputIndex(key);
    if (at < 0 || !store.state.inputs[std::size_t(at)].gt)
        return;
    store.patchRunState([&](ProductionState& show) { show.inputs[std::size_t(at)].gt->animating = on; });
}
}  // namespace

OverlayChannels::OverlayChannels(Store& store, const FramePacer& pacer, RunningSources& sources, Triggers& triggers,
                                 Tally& tally)
    : store_(store), pacer_(pacer), sources_(sources), triggers_(triggers), tally_(tally)
{
}

const OverlayAnimation& OverlayChannels::animation(int channel) const
{
    // One shared idle animation stands in for a channel out of range, so the returned reference is
    // valid for any argument.
    static const OverlayAnimation none;
    return channel >= 0 && channel < kChannels ? animations_[std::size_t(channel)] : none;
}

// Puts the input in the channel, then runs its automatic restart and play, its title animation and
// its trigger. The show and the animation are both written before those calls, so whatever they
// set off finds the channel already occupied.
void OverlayChannels::overlayIn(int channel, const std::string& input)
{
    if (!validChannel(store_.state, channel))
        return;
    const std::string key = input;  // `input` may live in the show
    const OverlayState& overlay = store_.state.overlays[std::size_t(channel)];
    // A different input still showing is taken off at once, with its automatic pause and
    // OnOverlayOut. The same input coming in again skips this and starts its way in from the
    // beginning.
    if (overlay.input && *overlay.input != key && overlayPhase(overlay) != OverlayPhase::Off)
        overlayOff(channel);
    // Read after overlayOff, whose triggers may have changed the show.
    const TransitionSlot settings = channelSettings(store_.state, channel);
    const double duration = settings.effect == "Cut" ? 0.0 : settings.effectDuration;
    const bool animated = duration > 0;
    store_.patch(
        [&](ProductionState& show) {
            OverlayState& entry = show.overlays[std::size_t(channel)];
            entry.input = key;
            entry.lastInput = key;
            setOverlayPhase(entry, animated ? OverlayPhase::In : OverlayPhase::On);
            entry.progress = animated ? 0.0 : 1.0;
        },
        false);
    const double now = pacer_.nowMs();
    // onSince stays 0 while the channel animates in; advance stamps it on arrival, so the
    // automatic out counts from the moment the input is fully shown. A cut is on at once and is
    // stamped here.
    animations_[std::size_t(channel)] = {
        .start = now, .duration = duration, .onSince = animated ? 0.0 : onSinceStamp(now), .active = true};

    if (const InputState* shown = store_.inputByKey(key)) {
        // Both flags are copied first because the restart may change the input list and leave
        // `shown` dangling.
        const bool autoRestart = shown->autoRestart;
        const bool autoPlay = shown->autoPlay;
        if (autoRestart)
            sources_.restart(key);
        // Looked up again after the restart: the input may be gone, or already running and in no
        // need of a play.
        shown = store_.inputByKey(key);
        if (shown && autoPlay && playState(*shown) != PlayState::Running)
            sources_.play(key);
        setTitleAnimating(store_, key, true);
        triggers_.fireTriggers(key, "OnOverlayIn");
    }
    // Runs last so that the tally includes anything the trigger changed.
    tally_.computeTally();
}

void OverlayChannels::overlayOut()
{
    for (int channel = 0; channel < kDrawnOverlayChannels; ++channel)
        overlayOut(channel);
}

// Takes the channel out while its phase is anything but off, even when it is already going out;
// from off it brings back the last input, if there was one.
void OverlayChannels::overlayToggle(int channel)
{
    if (!validChannel(store_.state, channel))
        return;
    const OverlayState& overlay = store_.state.overlays[std::size_t(channel)];
    if (overlay.input && overlayPhase(overlay) != OverlayPhase::Off) {
        overlayOut(channel);
        return;
    }
    // The temporary string gives overlayIn a name that does not live in the show it patches.
    if (overlay.lastInput)
        overlayIn(channel, std::string(*overlay.lastInput));
}

void OverlayChannels::overlayInput(int channel, const std::string& input)
{
    if (!validChannel(store_.state, channel))
        return;
    const OverlayState& overlay = store_.state.overlays[std::size_t(channel)];
    // A channel going out with this input comes back in.
    const std::optional<OverlayPhase> phase = overlayPhase(overlay);
    if (overlay.input == input && (phase == OverlayPhase::In || phase == OverlayPhase::On))
        overlayOut(channel);
    else
        overlayIn(channel, input);
}

// Each slot holds one input key or nothing: the same input again clears the slot, another replaces
// it.
void OverlayChannels::togglePreviewOverlay(int slot, const std::string& input)
{
    if (slot < 0 || std::size_t(slot) >= previewOverlays_.size())
        return;
    std::string& held = previewOverlays_[std::size_t(slot)];
    held = held == input ? std::string() : input;
    store_.touch();  // the slots are not part of the show
}

// Builds the layers in channel order, from the preview slots or from the show's channels. Preview
// layers are fully visible, with no animation.
std::vector<OverlayLayer> OverlayChannels::overlayLayers(bool previewSide) const
{
    const ProductionState& show = store_.state;
    std::vector<OverlayLayer> layers;
    const int channels = std::min<int>(kDrawnOverlayChannels, int(show.overlaySettings.size()));
    for (int c = 0; c < channels; ++c) {
        const TransitionSlot& settings = show.overlaySettings[std::size_t(c)];
        std::string input;
        double visibility = 1;
        if (previewSide) {
            input = previewOverlays_[std::size_t(c)];
        } else if (std::size_t(c) < show.overlays.size()) {
            const OverlayState& overlay = show.overlays[std::size_t(c)];
            const std::optional<OverlayPhase> phase = overlayPhase(overlay);
            if (overlay.input && phase != OverlayPhase::Off) {
                input = *overlay.input;
                // Progress runs from 0 to 1 in both directions, so 0.3 is 30 % visible on the way
                // in and 70 % on the way out.
                visibility = phase == OverlayPhase::In    ? overlay.progress
                             : phase == OverlayPhase::Out ? 1 - overlay.progress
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
void OverlayChannels::overlayOut(int channel)
{
    const ProductionState& show = store_.state;
    if (!validChannel(show, channel))
        return;
    const OverlayState& overlay = show.overlays[std::size_t(channel)];
    const std::optional<OverlayPhase> phase = overlayPhase(overlay);
    // A second out would restart the animation, so a channel already leaving is left to finish.
    if (phase == OverlayPhase::Off || phase == OverlayPhase::Out)
        return;
    const TransitionSlot settings = channelSettings(show, channel);
    if (settings.effect == "Cut" || settings.effectDuration <= 0) {
        overlayOff(channel);
        return;
    }
    const double duration = settings.effectDuration;
    // Mirrors the progress so that the picture does not jump: with 0.25 reached of a 1000 ms way
    // in, the way out begins at progress 0.75. The start is set 750 ms back to match, leaving 250
    // ms to run.
    const double shown = phase == OverlayPhase::In ? overlay.progress : 1.0;
    store_.patch(
        [&](ProductionState& s) {
            setOverlayPhase(s.overlays[std::size_t(channel)], OverlayPhase::Out);
            s.overlays[std::size_t(channel)].progress = 1 - shown;
        },
        false);
    animations_[std::size_t(channel)] = {
        .start = pacer_.nowMs() - (1 - shown) * duration, .duration = duration, .onSince = 0, .active = true};
}

// Empties the channel at once.
void OverlayChannels::overlayOff(int channel)
{
    // Does nothing on an empty channel, so OnOverlayOut does not fire twice for the same removal.
    if (!validChannel(store_.state, channel) || !store_.state.overlays[std::size_t(channel)].input)
        return;
    // Copied because the patch below resets the string it comes from.
    const std::string key = *store_.state.overlays[std::size_t(channel)].input;
    store_.patch(
        [&](ProductionState& s) {
            OverlayState& overlay = s.overlays[std::size_t(channel)];
            setOverlayPhase(overlay, OverlayPhase::Off);
            overlay.progress = 0;
            overlay.input.reset();
        },
        false);
    animations_[std::size_t(channel)] = {};
    if (const InputState* shown = store_.inputByKey(key)) {
        // An input that stays on air through the programme keeps playing.
        if (shown->autoPause) {
            // Computed after the channel was emptied, so the set no longer counts this showing.
            // The test uses the source's own input, so a source still on programme through another
            // input is not paused.
            tally_.computeTally();
            if (!tally_.programmeSet().contains(sources_.sourceInputId(key)))
                sources_.pause(key);
        }
        setTitleAnimating(store_, key, false);
    }
    // Fires even when the input has left the show; the tally is computed again afterwards because
    // triggers may change what is on air.
    triggers_.fireTriggers(key, "OnOverlayOut");
    tally_.computeTally();
}

// Every tick.
bool OverlayChannels::advance(double now)
{
    // Moves the animations in or out, then starts the automatic out of channels that are on. The
    // result is true when some channel's progress was written, not when a channel is merely
    // waiting for its time.
    bool changed = false;
    for (int channel = 0; channel < kChannels; ++channel) {
        OverlayAnimation& animation = animations_[std::size_t(channel)];
        if (!animation.active)
            continue;
        if (std::size_t(channel) >= store_.state.overlays.size())
            break;
        const OverlayState& moving = store_.state.overlays[std::size_t(channel)];
        const std::optional<OverlayPhase> phase = overlayPhase(moving);
        const bool goingIn = phase == OverlayPhase::In;
        if (goingIn || phase == OverlayPhase::Out) {
            // A duration of 0 or less finishes at once and avoids the division. Time past the end
            // is held at 1.
            const double progress =
                animation.duration > 0 ? std::min((now - animation.start) / animation.duration, 1.0) : 1.0;
            store_.patchRunState([&](ProductionState& show) {
                OverlayState& overlay = show.overlays[std::size_t(channel)];
                overlay.progress = progress;
                if (goingIn && progress >= 1)
                    setOverlayPhase(overlay, OverlayPhase::On);
            });
            changed = true;
            if (progress >= 1) {
                if (!goingIn) {
                    // Arrived at fully out: the channel is emptied, which also resets its
                    // animation, and the automatic-out check below is skipped.
                    overlayOff(channel);
                    continue;
                }
                // The way in is complete, so the on-time starts now.
                animation.onSince = now;
            }
        }
        // Fetched again because the phase may have become On in the patch above. The animation
        // stays active while the channel is on, which is what keeps this timing check running.
        const OverlayState& overlay = store_.state.overlays[std::size_t(channel)];
        if (overlayPhase(overlay) != OverlayPhase::On)
            continue;
        const std::vector<TransitionSlot>& settings = store_.state.overlaySettings;
        if (std::size_t(channel) >= settings.size())
            continue;
        double autoOut = settings[std::size_t(channel)].duration;
        // A duration in frames is turned into milliseconds: 50 frames at 25 frames a second are 50
        // / 25 * 1000 = 2000 ms.
        if (settings[std::size_t(channel)].durationFrames)
            autoOut = autoOut / pacer_.frameRate() * 1000.0;
        // A duration of 0 keeps the channel on until it is taken out, and an onSince of 0 means it
        // has not been stamped as on.
        if (autoOut > 0 && animation.onSince > 0 && now - animation.onSince >= autoOut)
            overlayOut(channel);
    }
    return changed;
}

// Finds the channels through the show's overlay entries, so it has to run while those still name
// the input. It resets animations and preview slots only; the entries themselves, triggers and
// tally are not touched.
void OverlayChannels::forgetInput(const std::string& key)
{
    const std::vector<OverlayState>& overlays = store_.state.overlays;
    for (std::size_t c = 0; c < overlays.size() && c < animations_.size(); ++c)
        if (overlays[c].input == key)
            animations_[c] = {};
    for (std::string& slot : previewOverlays_)
        if (slot == key)
            slot.clear();
}

// Resets the state kept outside the show, firing no triggers and pausing nothing.
void OverlayChannels::clear()
{
    animations_.fill(OverlayAnimation{});
    previewOverlays_.fill(std::string());
}

}  // namespace kvn
