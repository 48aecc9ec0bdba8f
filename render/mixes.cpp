// The frame's mixes drawn in order: the Mix inputs' first (the inputs that
// show them draw from their targets), then the main mix and the preview;
// and the output with only some overlay channels. Render thread.
#include "render/mixes.h"

#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/frame_targets.h"
#include "render/input_views.h"
#include "render/picture_planes.h"
#include "sources/video_frame.h"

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

    mainMix_ = plan.main;
    outputAlone_ = programmeAlone(plan);
    outputDrawn_ = -1;
    previewMix_ = MixPlan{};
    previewMix_.programme = plan.previewInput;
    previewMix_.overlays = plan.previewOverlays;
    previewDrawn_ = -1;
    // The output is drawn with the frame; what the frame shows of the
    // preview is drawn with it, and a monitor alone draws it at its own size.
    output();
    if (plan.multiview1 || plan.multiview2 || targets_.previewCopyWanted())
        preview();
}

GpuTex* Mixes::output()
{
    CompositorTarget& target = targets_.output();
    if (outputDrawn_ != frame_.drawing()) {
        outputDrawn_ = frame_.drawing();
        outputIsPicture_ = programmeAsOutput() != nullptr;
        if (!outputIsPicture_) {
            programmeInPlace_ = outputAlone_;
            drawMix(target, mainMix_);
            programmeInPlace_ = false;
        }
        target.frame = frame_.drawing();
    }
    // Asked for again, not kept: a disposed input's picture is converted anew.
    return outputIsPicture_ ? views_.view(mainMix_.programme, 0) : target.texture;
}

GpuTex* Mixes::shownOutput() const
{
    return outputIsPicture_ ? views_.rendered(mainMix_.programme, 0) : targets_.output().texture;
}

GpuTex* Mixes::programmeAsOutput()
{
    // Drawn on black, an opaque picture over the whole canvas is a copy of itself.
    if (!outputPicture())
        return nullptr;
    GpuTex* picture = views_.view(mainMix_.programme, 0);
    return picture && picture->opaque && picture->width == canvas_.width() && picture->height == canvas_.height()
               ? picture
               : nullptr;
}

const VideoFrame* Mixes::outputPicture()
{
    const MixPlan& mix = mainMix_;
    if (mix.programme.empty() || mix.transition || mix.fadeToBlack > 0)
        return nullptr;
    if (std::any_of(mix.overlays.begin(), mix.overlays.end(), [](const OverlayLayer& o) { return o.visibility > 0; }))
        return nullptr;
    const VideoFrame* picture = views_.pictureAsIs(mix.programme);
    return picture && opaquePicture(*picture) ? picture : nullptr;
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
