// The frame's render plan and its snapshot of every input, the counted view
// requests of the consumers, and the production size and rate.
#include "engine/engine.h"

#include "engine/output_size.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "render/compositor.h"
#include "render/transition_effects.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <algorithm>

namespace kvn {

namespace {
StingerLayerPlan stingerLayerPlan(const Engine::StingerLayer& layer, double elapsed)
{
    return {.input = layer.input,
            .matteInput = layer.matte,
            .matte = matteMode(layer.matteFlags & 1, layer.matteFlags & 2),
            .matteOver = layer.matteOver,
            .displayUnderneath = layer.underneath,
            .pastCutPoint = layer.cutPoint <= elapsed,
            .overlayIndex = layer.entry};
}

TransitionPlan transitionPlan(const Engine::Run& run, bool mergeOnTop, double now)
{
    TransitionPlan plan;
    plan.from = run.from.value_or(std::string());
    plan.to = run.to.value_or(std::string());
    plan.position = run.position;
    plan.mergeOnTop = mergeOnTop;
    plan.rate = run.manual ? 0.0 : 1.0 / std::max(run.duration, 1.0);
    if (run.stingerInput.empty()) {
        plan.effect = effectIndex(run.effect);
        return plan;
    }
    const double elapsed = now - run.start;
    plan.stingerInput = run.stingerInput;
    plan.pastCutPoint = run.cutPoint <= elapsed;
    plan.displayUnderneath = run.underneath;
    for (const Engine::StingerLayer& layer : run.layers)
        plan.stingerLayers.push_back(stingerLayerPlan(layer, elapsed));
    return plan;
}
}  // namespace

RenderPlan Engine::makeFramePlan()
{
    multiviewNeeded_ = multiview1Users_ > 0 || multiview2Users_ > 0 || externalMultiviewUsers_ > 0;
    RenderPlan plan = buildPlan();
    plan.frameState = snapshotFrameState();
    for (const auto& [key, users] : inputViewUsers_)
        if (users > 0)
            plan.inputViews.push_back(key);
    for (const auto& [mask, users] : maskedOutputUsers_)
        if (users > 0)
            plan.maskedOutputs.push_back(mask);
    return plan;
}

RenderPlan Engine::buildPlan()
{
    RenderPlan plan;
    for (const InputState& input : store_->state.inputs) {
        if (!input.isMix())
            continue;
        MixEntry entry{.mixKey = input.key, .plan = buildMixPlan(input.key), .previewInput = {}};
        if (input.mix && input.mix->preview)
            entry.previewInput = *input.mix->preview;
        plan.mixes.push_back(std::move(entry));
    }
    plan.main = buildMixPlan("main");
    plan.previewInput = store_->state.preview.value_or(std::string());
    plan.previewOverlays = overlayLayers(true);
    // The multiviews are described only while someone watches one; until
    // their layouts exist they stay absent.
    return plan;
}

MixPlan Engine::buildMixPlan(const std::string& mix)
{
    MixPlan plan;
    plan.programme = mixPA(mix).second.value_or(std::string());
    if (const auto run = transitionRuns.find(mix); run != transitionRuns.end())
        plan.transition = transitionPlan(run->second, store_->state.mergeOnTop, nowMs());
    if (mix == "main") {
        plan.overlays = overlayLayers(false);
        plan.fadeToBlack = store_->state.fadeLevel;
    }
    return plan;
}

std::shared_ptr<const FrameState> Engine::snapshotFrameState()
{
    auto state = std::make_shared<FrameState>();
    const std::vector<InputState>& inputs = store_->state.inputs;
    state->inputs.reserve(inputs.size());
    const Compositor::InputViewHook* viewHook =
        compositor_ && compositor_->inputViewHook ? &compositor_->inputViewHook : nullptr;
    for (const InputState& input : inputs) {
        state->indexByKey[input.key] = std::int64_t(state->inputs.size());
        state->inputs.push_back(input);
        // A virtual input shares its source input's source.
        auto found = sources_.find(input.key);
        if (found == sources_.end() && !input.virtualOf.empty())
            found = sources_.find(input.virtualOf);
        if (found != sources_.end()) {
            Source& source = *found->second;
            FeedSnapshot& feed = state->feeds[input.key];
            feed.counter = std::uint64_t(source.feed->serial.load());
            feed.picture = source.feed->latestFrame();
            feed.paused = source.paused.load();
            feed.feed = source.feed;
            feed.measuredRate = source.measuredRate();
        }
        if (viewHook) {
            if (std::optional<ViewKind> view = (*viewHook)(input))
                state->inputViews[input.key] = *view;
        }
    }
    const AppSettings& settings = store_->settings;
    state->frameRate = frameRate_;
    state->aspect = settings.display.aspect;
    state->deintCamera = settings.decoders.deintCamera;
    state->deintVideo = settings.decoders.deintVideo;
    state->convertYuvRange = settings.performance.convertYuvRange;
    return state;
}

void Engine::useView(const ViewKind& view)
{
    switch (view.kind) {
    case ViewKind::Input:
        ++inputViewUsers_[view.name];
        break;
    case ViewKind::Multiview:
        ++(view.number == 1 ? multiview2Users_ : multiview1Users_);
        break;
    case ViewKind::OverlaySubset:
        ++maskedOutputUsers_[view.number];
        break;
    default:
        break;
    }
}

void Engine::releaseView(const ViewKind& view)
{
    const auto releaseIn = [](auto& users, const auto& key) {
        const auto it = users.find(key);
        if (it != users.end() && --it->second <= 0)
            users.erase(it);
    };
    switch (view.kind) {
    case ViewKind::Input:
        releaseIn(inputViewUsers_, view.name);
        break;
    case ViewKind::Multiview: {
        int& users = view.number == 1 ? multiview2Users_ : multiview1Users_;
        users = std::max(users - 1, 0);
        break;
    }
    case ViewKind::OverlaySubset:
        releaseIn(maskedOutputUsers_, view.number);
        break;
    default:
        break;
    }
}

void Engine::addExternalMultiviewUser() { ++externalMultiviewUsers_; }

void Engine::removeExternalMultiviewUser() { externalMultiviewUsers_ = std::max(externalMultiviewUsers_ - 1, 0); }

void Engine::applyRenderSize()
{
    const OutputSize size = outputSizeOrDefault(store_->settings.display.outputSize);
    if (compositor_) {
        makeGpuCurrent();
        compositor_->setOutputSize(size.width, size.height);
    }
    frameRate_ = videoFormatFieldRate(store_->settings.display.frameRate);
}

}  // namespace kvn
