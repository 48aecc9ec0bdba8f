// The frame's mixes drawn in order: the Mix inputs' first (the inputs that
// show them draw from their targets), then the main mix and the preview;
// and the output with only some overlay channels. Render thread.
#include "render/mixes.h"

#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/frame_targets.h"
#include "render/input_views.h"

#include <algorithm>

namespace kvn {

namespace {

bool showsInput(const std::vector<OverlayLayer>& overlays, const std::string& key)
{
    return std::any_of(overlays.begin(), overlays.end(), [&](const OverlayLayer& o) { return o.input == key; });
}

// Whether the main programme may be drawn straight into the output: nothing else of this frame shows its view.
bool programmeAlone(const RenderPlan& plan)
{
    const std::string& programme = plan.main.transition ? std::string() : plan.main.programme;
    return !programme.empty() && plan.mixes.empty() && plan.previewInput != programme
           && !showsInput(plan.main.overlays, programme) && !showsInput(plan.previewOverlays, programme);
}

}  // namespace

Mixes::Mixes(const FrameContext& frame, Canvas& canvas, FrameTargets& targets, InputViews& views)
    : frame_(frame), canvas_(canvas), targets_(targets), views_(views)
{
}

void Mixes::draw(const RenderPlan& plan)
{
    for (const MixEntry& mix : plan.mixes) {
        CompositorTarget& out = targets_.mixOutput(mix.mixKey);
        drawMix(out, mix.plan);
        out.frame = frame_.drawing();
        CompositorTarget& preview = targets_.mixPreview(mix.mixKey);
        canvas_.drawOnBlack(preview, views_.view(mix.previewInput, 0));
        preview.frame = frame_.drawing();
    }

    programmeInPlace_ = programmeAlone(plan);
    drawMix(targets_.output(), plan.main);
    programmeInPlace_ = false;
    targets_.output().frame = frame_.drawing();
    mainMix_ = plan.main;

    previewMix_ = MixPlan{};
    previewMix_.programme = plan.previewInput;
    previewMix_.overlays = plan.previewOverlays;
    previewDrawn_ = -1;
    // What the frame shows of the preview is drawn with it; a monitor alone
    // draws it at its own size.
    if (plan.multiview1 || plan.multiview2 || targets_.previewCopyWanted())
        preview();
}

GpuTex* Mixes::preview()
{
    CompositorTarget& target = targets_.preview();
    if (previewDrawn_ != frame_.drawing()) {
        previewDrawn_ = frame_.drawing();
        drawPreview(target);
        target.frame = frame_.drawing();
    }
    return target.texture;
}

const std::string* Mixes::previewInputAlone() const
{
    return previewMix_.overlays.empty() && !previewMix_.transition && previewMix_.fadeToBlack <= 0
               ? &previewMix_.programme
               : nullptr;
}

bool Mixes::drawPreviewInto(CompositorTarget& target)
{
    if (previewDrawn_ == frame_.drawing())
        return false;  // drawn at the production size already: the monitor scales it
    drawPreview(target);
    return true;
}

void Mixes::drawPreview(CompositorTarget& target)
{
    if (previewMix_.overlays.empty()) {
        // Its view is drawn for this alone: straight into the target.
        if (!views_.drawInPlace(target, previewMix_.programme))
            canvas_.drawOnBlack(target, views_.view(previewMix_.programme, 0));
        return;
    }
    programmeInPlace_ = true;
    drawMix(target, previewMix_);
    programmeInPlace_ = false;
}

GpuTex* Mixes::channelView(std::uint32_t number)
{
    CompositorTarget& target = targets_.channelSubset(number);
    if (target.texture && target.frame == frame_.number())
        return target.texture;
    target.frame = frame_.number();
    drawMix(target, mainMix_, number & 0xFFFFu);
    return target.texture;
}

}  // namespace kvn
