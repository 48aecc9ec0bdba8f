// The renderer's parts, made in dependency order, its life cycle and one
// frame: the ordered steps of the parts that draw a render plan, record the
// captures and submit the GPU work. Each step belongs to the part named;
// the renderer only fixes their order.
#include "render/frame_renderer.h"

#include "render/canvas.h"
#include "render/capture_drawing.h"
#include "render/capture_set.h"
#include "render/frame_reuse.h"
#include "render/frame_targets.h"
#include "render/input_effects.h"
#include "render/input_pictures.h"
#include "render/input_views.h"
#include "render/mixes.h"
#include "render/multiviews.h"
#include "render/picture_drops.h"
#include "render/program_warmup.h"
#include "render/render_clock.h"
#include "render/render_switches.h"
#include "render/views.h"

#include <QtGlobal>

namespace kvn {

// A part is handed only the parts it draws with, each made before it.
struct FrameRenderer::Parts {
    FrameContext frame;
    Canvas canvas;
    InputPictures pictures{frame, canvas};
    InputEffects effects{canvas};
    FrameTargets targets{frame, canvas};
    InputViews inputs{frame, canvas, pictures, effects, targets};
    Mixes mixes{frame, canvas, targets, inputs};
    Multiviews multiviews{frame, canvas, targets, inputs};
    Views views{frame, canvas, pictures, targets, inputs, mixes};
    CaptureDrawing captures{frame, canvas, views};
    FrameReuse reuse{frame, canvas};
    PictureDrops drops;
};

FrameRenderer::FrameRenderer() : FrameRenderer(RenderClock::steady()) {}

FrameRenderer::FrameRenderer(RenderClock& clock) : clock_(clock), parts_(std::make_unique<Parts>()) {}

FrameRenderer::~FrameRenderer() = default;

const FrameContext& FrameRenderer::frame() const { return parts_->frame; }
InputPictures& FrameRenderer::pictures() { return parts_->pictures; }
InputViews& FrameRenderer::inputViews() { return parts_->inputs; }
Views& FrameRenderer::views() { return parts_->views; }
CaptureDrawing& FrameRenderer::captures() { return parts_->captures; }
Multiviews& FrameRenderer::multiviews() { return parts_->multiviews; }
PictureDrops& FrameRenderer::drops() { return parts_->drops; }
int FrameRenderer::productionWidth() const { return parts_->canvas.width(); }
int FrameRenderer::productionHeight() const { return parts_->canvas.height(); }

void FrameRenderer::createTargets()
{
    parts_->targets.create();
    parts_->canvas.create();
    forgetDrawn();
}

void FrameRenderer::warmProgramsOnce()
{
    if (warmed_)
        return;
    warmed_ = true;
    kvn::warmPrograms(parts_->canvas, parts_->captures);
}

void FrameRenderer::applyOutputSize(int width, int height)
{
    Parts& p = *parts_;
    if (width == p.canvas.width() && height == p.canvas.height())
        return;
    // Everything drawn at the production size is made again at the new one.
    p.canvas.resize(width, height);
    forgetDrawn();
    p.inputs.clear();
    p.targets.clear();
    p.multiviews.forgetLabels();
    createTargets();
    if (Gpu* gpu = Gpu::instance())
        gpu->submit(true);
}

void FrameRenderer::disposeInput(const std::string& key)
{
    Parts& p = *parts_;
    // The last frame may show the input's textures: nothing of it is kept.
    forgetDrawn();
    p.inputs.dispose(key);
    p.targets.dispose(key);
    p.frame.forget(key);
    p.pictures.dispose(key);
    p.canvas.dropTemps();
}

void FrameRenderer::forgetDrawn()
{
    parts_->reuse.forget();
    parts_->inputs.forgetKept();
}

void FrameRenderer::renderPlan(const RenderPlan& plan, FramePacing pacing, CaptureSet& captures)
{
    Parts& p = *parts_;
    warmProgramsOnce();
    renderStart_ = clock_.now();
    if (const int stall = testStall_.exchange(0); stall > 0)
        clock_.sleepFor(std::int64_t(stall) * 1'000'000);
    p.frame.begin(std::int64_t(plan.frameSequence), plan.frameState);
    p.frame.takePictures(pacing);
    frameDrops_ = p.frame.state() ? p.drops.count(*p.frame.state(), p.frame.takenPictures(), p.frame.dropNotes(),
                                                  p.frame.settings().frameRate)
                                  : 0;
    p.canvas.freeTemps();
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
        p.inputs.dropViews();
    } else {
        drawFailing_ = false;
    }

    const bool draws = !p.reuse.sameAsDrawn(plan);
    p.frame.decide(draws);
    if (draws) {
        p.pictures.clearSettling();
        drawFrame(plan);
        // A LUT or mask file still being read shows on the frame after it is done.
        p.reuse.remember(plan, p.pictures.settling() || p.effects.reading());
    }
    captures.recordDue(p.captures);
    p.captures.releaseRetired();
    if (const FrameState* state = p.frame.state()) {
        p.pictures.forgetAbsent(*state);
        p.inputs.forgetAbsent(*state);
        p.targets.forgetAbsent(*state);
    }
    trace("captures, copies, screens recorded", renderStart_);

    gpu->submit(false);
    trace("submitted", renderStart_);
    lastRenderMs_.store(double(clock_.now() - renderStart_) / 1e6);
}

void FrameRenderer::drawFrame(const RenderPlan& plan)
{
    Parts& p = *parts_;
    p.targets.refreshCopies(p.mixes.shownOutput());
    p.mixes.draw(plan);
    if (plan.multiview1)
        p.multiviews.draw(*plan.multiview1, 0, p.mixes.output());
    if (plan.multiview2)
        p.multiviews.draw(*plan.multiview2, 1, p.mixes.output());
    // The inputs' views are drawn when their watchers (monitors, captures,
    // screens) ask for them: a monitor's at its own size. A frame delay
    // of the preview or of a watched input moves every frame all the same:
    // a monitor asks only every few frames, or not at all while hidden.
    p.inputs.keepDelayMoving(plan.previewInput);
    for (const OverlayLayer& overlay : plan.previewOverlays)
        p.inputs.keepDelayMoving(overlay.input);
    for (const std::string& key : plan.inputViews)
        p.inputs.keepDelayMoving(key);
    for (const int mask : plan.maskedOutputs)
        p.views.render(ViewKind{ViewKind::OverlaySubset, {}, mask});
    trace("views recorded", renderStart_);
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
