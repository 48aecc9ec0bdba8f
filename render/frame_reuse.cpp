// Whether a frame would draw what the last drawn frame drew: the same plan,
// the same frame settings and input settings and the same pictures. Such a
// frame is not drawn again; the previous pictures stand. Render thread.
#include "render/frame_renderer.h"

#include <algorithm>

namespace kvn {

namespace {

// Plans that draw the same: everything but the frame's number, its submit
// time and the snapshot, which are compared on their own.
bool samePlan(const RenderPlan& a, const RenderPlan& b)
{
    return a.main == b.main && a.previewInput == b.previewInput && a.previewOverlays == b.previewOverlays
           && a.mixes == b.mixes && a.multiview1 == b.multiview1 && a.multiview2 == b.multiview2
           && a.inputViews == b.inputViews && a.maskedOutputs == b.maskedOutputs;
}

bool sameSettings(const FrameState& a, const FrameState& b)
{
    return &a == &b
           || (a.frameRate == b.frameRate && a.aspect == b.aspect && a.deintCamera == b.deintCamera
               && a.deintVideo == b.deintVideo && a.convertYuvRange == b.convertYuvRange && a.inputs == b.inputs
               && a.inputViews == b.inputViews);
}

// Inputs whose picture is made from earlier frames: the output and preview
// copies, frame and video delays, and engine views beneath a picture.
bool showsEarlierFrames(const FrameState& state)
{
    if (!state.inputViews.empty())
        return true;
    return std::any_of(state.inputs.begin(), state.inputs.end(), [](const InputState& in) {
        return in.frameDelay > 0 || in.type == "Output" || in.type == "Preview" || in.type == "VideoDelay";
    });
}

}  // namespace

std::vector<FrameRenderer::PictureId> FrameRenderer::shownPictures() const
{
    std::vector<PictureId> ids;
    if (!frameState_)
        return ids;
    ids.reserve(frameState_->feeds.size());
    for (const auto& [key, entry] : frameState_->feeds) {
        const FeedSnapshot* shown = pictureFor(key);
        ids.push_back({key, shown->feed.get(), shown->picture.get(), shown->counter, shown->paused});
    }
    return ids;
}

bool FrameRenderer::sameAsDrawn(const RenderPlan& plan) const
{
    if (!drawn_.valid || drawn_.redrawNext || !frameState_ || !drawn_.plan.frameState)
        return false;
    if (drawn_.width != productionWidth || drawn_.height != productionHeight)
        return false;
    if (!samePlan(plan, drawn_.plan) || !sameSettings(*frameState_, *drawn_.plan.frameState))
        return false;
    if (showsEarlierFrames(*frameState_))
        return false;
    return shownPictures() == drawn_.pictures;
}

void FrameRenderer::rememberDrawn(const RenderPlan& plan)
{
    drawn_.plan = plan;
    drawn_.plan.frameState = frameState_;
    drawn_.pictures = shownPictures();
    drawn_.width = productionWidth;
    drawn_.height = productionHeight;
    drawn_.redrawNext = settling_;
    drawn_.valid = true;
}

void FrameRenderer::forgetDrawn()
{
    drawn_ = DrawnFrame{};
    for (auto& [key, slot] : inputViews_)
        slot.kept = ViewSignature{};
}

}  // namespace kvn
