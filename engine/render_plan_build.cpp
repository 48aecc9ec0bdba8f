// The frame's render plan and its snapshot of every input.
#include "engine/render_planner.h"

#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/overlay_channels.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "engine/view_demand.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/render_plan.h"
#include "render/transition_effects.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <algorithm>

namespace kvn {

namespace {
StingerLayerPlan stingerLayerPlan(const StingerLayer& layer, double elapsed)
{
    // A layer counts as past its cut from the very moment elapsed equals cutPoint. Designated
    // initialisers must keep the order in which the members are declared.
    return {.input = layer.input,
            .matteInput = layer.matte,
            .matte = layer.matteMode,
            .matteOver = layer.matteOver,
            .displayUnderneath = layer.underneath,
            .pastCutPoint = layer.cutPoint <= elapsed,
            .overlayIndex = layer.entry};
}

// `now` has to come from the same clock as run.start, since the stinger's elapsed time is their
// difference. A side of the transition that has no input becomes an empty string.
TransitionPlan transitionPlan(const TransitionRun& run, bool mergeOnTop, double now)
{
    TransitionPlan plan;
    plan.from = run.from.value_or(std::string());
    plan.to = run.to.value_or(std::string());
    plan.position = run.position;
    plan.mergeOnTop = mergeOnTop;
    // The share of the transition covered per unit of time: a duration of 500 gives 0.002. The
    // floor of 1 keeps a zero duration from dividing by zero, and a manual run gets 0 because its
    // position does not move with time.
    plan.rate = run.manual ? 0.0 : 1.0 / std::max(run.duration, 1.0);
    // Without a stinger input the plan carries an effect index and ends here; with one, the effect
    // stays at its default and the cut point and layers are filled in instead.
    if (run.stingerInput.empty()) {
        plan.effect = effectIndex(run.effect);
        return plan;
    }
    const double elapsed = now - run.start;
    plan.stingerInput = run.stingerInput;
    plan.pastCutPoint = run.cutPoint <= elapsed;
    plan.displayUnderneath = run.underneath;
    // Every layer is measured against the same elapsed time, but each has its own cut point, so
    // layers can pass theirs at different moments.
    for (const StingerLayer& layer : run.layers)
        plan.stingerLayers.push_back(stingerLayerPlan(layer, elapsed));
    return plan;
}
}  // namespace

// Only references are kept, so everything passed in must outlive the planner. The hook is a
// reference too, which means one assigned later is seen by the next snapshot.
RenderPlanner::RenderPlanner(const Store& store, EngineDevices& devices, const RunningSources& sources,
                             const FramePacer& pacer, const Switcher& switcher, const OverlayChannels& overlays,
                             const ViewDemand& views, const EngineHooks::InputViewHook& inputViewHook)
    : store_(store),
      devices_(devices),
      sources_(sources),
      pacer_(pacer),
      switcher_(switcher),
      overlays_(overlays),
      views_(views),
      inputViewHook_(inputViewHook)
{
}

// Every tick.
void RenderPlanner::submitPlan()
{
    devices_.makeGpuCurrent();
    RenderPlan plan = makeFramePlan();
    // The plan is built even when there is no compositor, and is then dropped.
    if (Compositor* compositor = devices_.compositor())
        compositor->submit(std::move(plan));
}

RenderPlan RenderPlanner::makeFramePlan() const
{
    // The watched views are added last, to a plan that already has its mixes and its snapshot.
    RenderPlan plan = buildPlan();
    plan.frameState = snapshotFrameState();
    views_.addWatchedViews(plan);
    return plan;
}

RenderPlan RenderPlanner::buildPlan() const
{
    RenderPlan plan;
    for (const InputState& input : store_.state.inputs) {
        if (!input.isMix())
            continue;
        MixEntry entry{.mixKey = input.key, .plan = buildMixPlan(input.key), .previewInput = {}};
        // A mix without a preview keeps the empty previewInput set above.
        if (input.mix && input.mix->preview)
            entry.previewInput = *input.mix->preview;
        plan.mixes.push_back(std::move(entry));
    }
    plan.main = buildMixPlan(kMainMix);
    plan.previewInput = store_.state.preview.value_or(std::string());
    plan.previewOverlays = overlays_.overlayLayers(true);
    // The multiviews are described only while someone watches one.
    if (multiviews_) {
        // The source is asked for indexes 0 and 1, which fill multiview1 and multiview2.
        plan.multiview1 = multiviews_(0);
        plan.multiview2 = multiviews_(1);
    }
    return plan;
}

MixPlan RenderPlanner::buildMixPlan(const std::string& mix) const
{
    MixPlan plan;
    plan.programme = switcher_.mixPA(mix).second.value_or(std::string());
    // A null run means no transition is under way in this mix, and the plan's transition stays
    // unset.
    if (const TransitionRun* run = switcher_.run(mix))
        plan.transition = transitionPlan(*run, store_.state.mergeOnTop, pacer_.nowMs());
    // Overlays and fade to black go into the main mix alone; other mixes keep the defaults.
    if (isMainMix(mix)) {
        plan.overlays = overlays_.overlayLayers(false);
        plan.fadeToBlack = store_.state.fadeLevel;
    }
    return plan;
}

namespace {

// A copy of the input as the render thread reads it: everything but a
// List's items and a title's fields and presets, which it never draws (a
// list of 165,000 copied every tick held the frame clock, as did a title
// of long texts). They are moved aside while the copy is made, an O(1) step
// on the store's own input (the store and this are the GUI thread's), and
// back whatever happens.
InputState asDrawn(const InputState& input)
{
    // Inputs with nothing bulky to move take the plain copy and are never touched.
    const bool listed = input.list && !input.list->items.empty();
    const bool titled = input.gt && (!input.gt->fields.empty() || !input.gt->presets.empty());
    if (!listed && !titled)
        return input;
    auto& live = const_cast<InputState&>(input);
    // The destructor does the putting back, so it also runs if the copy throws. The members are
    // filled only after the guard exists, so no moved content is ever without an owner that
    // returns it.
    struct PutBack {
        InputState& input;
        const bool titled;
        std::optional<ListState> list;
        std::vector<TitleField> fields;
        std::vector<std::string> presets;
        ~PutBack()
        {
            // The optional is engaged only if the list was moved out; the title part needs its own
            // flag, as its vectors cannot tell "not moved" from "empty".
            if (list)
                input.list = std::move(list);
            if (titled) {
                input.gt->fields = std::move(fields);
                input.gt->presets = std::move(presets);
            }
        }
    } aside{live, titled, std::nullopt, {}, {}};
    if (listed) {
        aside.list = std::move(live.list);
        // A moved-from optional still holds a value, so emplace replaces it with a fresh, empty
        // ListState. The three flags are then copied over; the list's other fields reach the copy
        // with their defaults.
        live.list.emplace();
        live.list->shuffle = aside.list->shuffle;
        live.list->autoPlayFirst = aside.list->autoPlayFirst;
        live.list->autoPlayNext = aside.list->autoPlayNext;
    }
    if (titled) {
        aside.fields = std::move(live.gt->fields);
        aside.presets = std::move(live.gt->presets);
        // A moved-from vector is only promised to be valid, so clearing makes sure the copy
        // carries no texts.
        live.gt->fields.clear();
        live.gt->presets.clear();
    }
    // `live` is a reference, so this makes a copy, and it is complete before `aside` is destroyed
    // and puts the contents back.
    return live;
}

}  // namespace

std::shared_ptr<const FrameState> RenderPlanner::snapshotFrameState() const
{
    auto state = std::make_shared<FrameState>();
    const std::vector<InputState>& inputs = store_.state.inputs;
    state->inputs.reserve(inputs.size());
    for (const InputState& input : inputs) {
        // Taken before the push_back, the size is the slot this input is about to fill: 0 for the
        // first, 1 for the second.
        state->indexByKey[input.key] = std::int64_t(state->inputs.size());
        state->inputs.push_back(asDrawn(input));
        // A virtual input shares its source input's source.
        Source* found = sources_.ownSource(input.key);
        // Only one step of virtualOf is followed here. An input for which no source is found gets
        // no entry in feeds.
        if (!found && !input.virtualOf.empty())
            found = sources_.ownSource(input.virtualOf);
        if (found) {
            Source& source = *found;
            FeedSnapshot& feed = state->feeds[input.key];
            feed.counter = source.feed->pictureId();
            feed.picture = source.feed->latestFrame();
            feed.paused = source.paused.load();
            feed.feed = source.feed;
            feed.measuredRate = source.measuredRate();
        }
        // Calling an empty std::function throws, hence the test. An input for which the hook
        // returns nothing has no entry in inputViews.
        if (inputViewHook_) {
            if (std::optional<ViewKind> view = inputViewHook_(input))
                state->inputViews[input.key] = *view;
        }
    }
    // The settings are read again for every snapshot, so a change shows from the next frame.
    const AppSettings& settings = store_.settings;
    state->frameRate = pacer_.frameRate();
    state->aspect = pictureAspectOf(settings.display.aspect);
    state->deintCamera = deinterlaceModeOf(settings.decoders.deintCamera);
    state->deintVideo = deinterlaceModeOf(settings.decoders.deintVideo);
    state->convertYuvRange = settings.performance.convertYuvRange;
    return state;
}

}  // namespace kvn
