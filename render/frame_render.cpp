// The renderer's life cycle and one frame: a render plan drawn into the
// mix, preview and view targets, captures recorded, copies refreshed and
// the GPU work submitted.
#include "render/capture_set.h"
#include "render/frame_renderer.h"
#include "render/render_clock.h"
#include "render/render_switches.h"

#include <QtGlobal>
#include <algorithm>
#include <tuple>

namespace kvn {

namespace {

constexpr std::array<float, 4> kTransparent = {0, 0, 0, 0};
constexpr std::array<float, 4> kOpaqueBlack = {0, 0, 0, 1};
constexpr int kEmptySize = 4;

}  // namespace

FrameRenderer::UploadSlot::~UploadSlot()
{
    for (GpuTex*& plane : planes)
        releaseTexture(plane);
}

FrameRenderer::FrameRenderer() : FrameRenderer(RenderClock::steady()) {}

FrameRenderer::FrameRenderer(RenderClock& clock) : clock_(clock) {}

FrameRenderer::~FrameRenderer()
{
    // The targets go back through the device as the members are destroyed.
    uploads_.clear();
    for (auto& [path, entry] : lutCache_)
        releaseTexture(entry.texture);
    for (auto& [path, texture] : maskCache_)
        releaseTexture(texture);
    for (MultiviewLabels& labels : multiviewLabels_)
        releaseTexture(labels.texture);
}

void FrameRenderer::createTargets()
{
    for (Target* t : {&output_, &preview_, &outputCopy_, &previewCopy_, &multiview1_, &multiview2_})
        Gpu::makeTarget(*t, productionWidth, productionHeight, TextureFormat::Rgba8);
    Gpu::makeTarget(empty_, kEmptySize, kEmptySize, TextureFormat::Rgba8);
    Gpu::beginTargetPass(empty_, true, kTransparent);
    forgetDrawn();
}

void FrameRenderer::applyOutputSize(int width, int height)
{
    if (width == productionWidth && height == productionHeight)
        return;
    productionWidth = width;
    productionHeight = height;
    // Everything drawn at the production size is made again at the new one.
    forgetDrawn();
    inputViews_.clear();
    directViews_.clear();
    cleanViews_.clear();
    sourceViews_.clear();
    mixOutputs_.clear();
    mixPreviews_.clear();
    frameDelays_.clear();
    videoDelays_.clear();
    levelsViews_.clear();
    subsetViews_.clear();
    temps_.clear();
    tempCursor_ = 0;
    for (MultiviewLabels& labels : multiviewLabels_)
        labels.signature.clear();
    createTargets();
    if (Gpu* gpu = Gpu::instance())
        gpu->submit(true);
}

void FrameRenderer::disposeInput(const std::string& key)
{
    // The last frame may show the input's textures: nothing of it is kept.
    forgetDrawn();
    inputViews_.erase(key);
    directViews_.erase(key);
    cleanViews_.erase(key);
    sourceViews_.erase(key);
    mixOutputs_.erase(key);
    mixPreviews_.erase(key);
    frameDelays_.erase(key);
    videoDelays_.erase(key);
    renderTimePictures_.erase(key);
    changeStamps_.erase(key);
    uploads_.erase(key);
}

void FrameRenderer::retire(Target&& target, std::int64_t after)
{
    std::lock_guard lock(retiredMutex_);
    retired_.push_back({after, std::move(target)});
}

void FrameRenderer::renderPlan(const RenderPlan& plan, FramePacing pacing, CaptureSet& captures)
{
    renderStart_ = clock_.now();
    if (const int stall = testStall_.exchange(0); stall > 0)
        clock_.sleepFor(std::int64_t(stall) * 1'000'000);
    currentFrame_ = std::int64_t(plan.frameSequence);
    frameState_ = plan.frameState;
    if (frameState_) {
        if (frameState_->aspect != aspect_ || frameState_->deintCamera != deintCamera_
            || frameState_->deintVideo != deintVideo_ || frameState_->convertYuvRange != convertYuvRange)
            ++settingsGeneration_;
        frameRate_ = frameState_->frameRate;
        aspect_ = frameState_->aspect;
        deintCamera_ = frameState_->deintCamera;
        deintVideo_ = frameState_->deintVideo;
        convertYuvRange = frameState_->convertYuvRange;
    }
    refreshFeeds(pacing);
    frameDrops_ = frameState_ ? drops_.count(*frameState_, renderTimePictures_, dropNotes_, frameRate_) : 0;
    tempCursor_ = 0;
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    if (gpu->takeDrawError()) {
        // Nothing drawn before can be trusted: the kept views are made anew
        // and everything is drawn again. One warning until a frame draws well.
        if (!drawFailing_)
            qWarning("GPU: a frame failed to draw; every kept picture is drawn again");
        drawFailing_ = true;
        forgetDrawn();
        inputViews_.clear();
        directViews_.clear();
    } else {
        drawFailing_ = false;
    }

    unchanged_ = sameAsDrawn(plan);
    if (!unchanged_) {
        drawFrame_ = currentFrame_;
        ++contentGeneration_;
        settling_ = false;
        drawFrame(plan);
        rememberDrawn(plan);
    }
    captures.recordDue(*this);
    releaseRetired();
    trace("captures, copies, screens recorded", renderStart_);

    gpu->submit(false);
    trace("submitted", renderStart_);
    lastRenderMs_.store(double(clock_.now() - renderStart_) / 1e6);
}

void FrameRenderer::drawFrame(const RenderPlan& plan)
{
    refreshCopies();
    for (const MixEntry& mix : plan.mixes) {
        Target& out = mixOutputs_[mix.mixKey];
        if (!out.texture)
            Gpu::makeTarget(out, productionWidth, productionHeight, TextureFormat::Rgba8);
        drawMix(out, mix.plan);
        out.frame = drawFrame_;
        Target& preview = mixPreviews_[mix.mixKey];
        if (!preview.texture)
            Gpu::makeTarget(preview, productionWidth, productionHeight, TextureFormat::Rgba8);
        drawOnBlack(preview, inputView(mix.previewInput, 0));
        preview.frame = drawFrame_;
    }

    // The programme is drawn straight into the output when nothing else of this frame shows its view.
    const std::string& programme = plan.main.transition ? std::string() : plan.main.programme;
    programmeInPlace_ = !programme.empty() && plan.mixes.empty() && plan.previewInput != programme
                        && std::find(plan.inputViews.begin(), plan.inputViews.end(), programme) == plan.inputViews.end()
                        && std::none_of(plan.main.overlays.begin(), plan.main.overlays.end(),
                                        [&](const OverlayLayer& o) { return o.input == programme; })
                        && std::none_of(plan.previewOverlays.begin(), plan.previewOverlays.end(),
                                        [&](const OverlayLayer& o) { return o.input == programme; });
    drawMix(output_, plan.main);
    programmeInPlace_ = false;
    output_.frame = drawFrame_;
    mainMix_ = plan.main;

    if (plan.previewOverlays.empty()) {
        drawOnBlack(preview_, inputView(plan.previewInput, 0));
    } else {
        MixPlan previewMix;
        previewMix.programme = plan.previewInput;
        previewMix.overlays = plan.previewOverlays;
        drawMix(preview_, previewMix);
    }
    preview_.frame = drawFrame_;

    if (plan.multiview1) {
        drawMultiview(*plan.multiview1, multiview1_, 0);
        multiview1_.frame = drawFrame_;
    }
    if (plan.multiview2) {
        drawMultiview(*plan.multiview2, multiview2_, 1);
        multiview2_.frame = drawFrame_;
    }

    for (const std::string& key : plan.inputViews)
        inputView(key, 0);
    for (const int mask : plan.maskedOutputs)
        renderView(ViewKind{ViewKind::OverlaySubset, {}, mask});
    trace("views recorded", renderStart_);
}

// The copies hold the output and preview of the frame before: refreshed
// before this frame draws over them, and only when some input shows them.
void FrameRenderer::refreshCopies()
{
    bool output = false;
    bool preview = false;
    for (const InputState& in : frameState_ ? frameState_->inputs : std::vector<InputState>{}) {
        output = output || in.type == "Output";
        preview = preview || in.type == "Preview";
    }
    for (const auto& [key, view] : frameState_ ? frameState_->inputViews : std::map<std::string, ViewKind>{}) {
        output = output || view.kind == ViewKind::Output || view.kind == ViewKind::OverlaySubset;
        preview = preview || view.kind == ViewKind::Preview;
    }
    const Transform whole = pixelTransform(0, 0, productionWidth, productionHeight, -1, -1);
    for (auto [copy, source, wanted] :
         {std::tuple{&outputCopy_, &output_, output}, std::tuple{&previewCopy_, &preview_, preview}}) {
        if (!wanted)
            continue;
        Gpu::beginTargetPass(*copy, false, kTransparent);
        blit(source->texture, whole, BlitParams{});
        copy->frame = drawFrame_;
    }
}

void FrameRenderer::drawOnBlack(Target& target, GpuTex* picture)
{
    const Transform whole = pixelTransform(0, 0, productionWidth, productionHeight, -1, -1);
    if (picture && picture->opaque) {
        // An opaque picture over the whole target hides the black: no clear, no blending.
        Gpu::beginTargetPass(target, false, kOpaqueBlack);
        blit(picture, whole, BlitParams{});
        return;
    }
    Gpu::beginTargetPass(target, true, kOpaqueBlack);
    if (picture)
        blitOver(picture, whole);
}

FrameRenderer::Target& FrameRenderer::tempTarget()
{
    if (tempCursor_ == temps_.size()) {
        temps_.emplace_back();
        Gpu::makeTarget(temps_.back(), productionWidth, productionHeight, TextureFormat::Rgba8);
    }
    return temps_[tempCursor_++];
}

void FrameRenderer::releaseRetired()
{
    std::lock_guard lock(retiredMutex_);
    std::erase_if(retired_, [this](const Retired& r) { return r.frame <= currentFrame_; });
}

void FrameRenderer::trace(const char* label, std::int64_t start)
{
    if (!renderTraceOn())
        return;
    const auto ms = (clock_.now() - start) / 1'000'000;
    if (ms > 60)
        qInfo("render trace: %s at %lld ms", label, static_cast<long long>(ms));
}

}  // namespace kvn
