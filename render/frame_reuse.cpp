// Whether a frame would draw what the last drawn frame drew: the same plan,
// the same frame settings and input settings and the same pictures. Such a
// frame is not drawn again; the previous pictures stand. Render thread.
#include "render/frame_reuse.h"

#include "model/input_kinds.h"
#include "render/canvas.h"
#include "render/frame_context.h"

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

// A playing input's place, length and play state change every tick while
// its picture may not (a sound file, a held picture): nothing draws them, and
// its pictures are compared on their own.
bool sameDrawnInput(const InputState& a, const InputState& b)
{
    if (a.position == b.position && a.duration == b.duration && a.state == b.state)
        return a == b;
    InputState played = b;
    played.position = a.position;
    played.duration = a.duration;
    played.state = a.state;
    return a == played;
}

bool sameDrawnInputs(const std::vector<InputState>& a, const std::vector<InputState>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameDrawnInput);
}

bool sameSettings(const FrameState& a, const FrameState& b)
{
    return &a == &b
           || (a.frameRate == b.frameRate && a.aspect == b.aspect && a.deintCamera == b.deintCamera
               && a.deintVideo == b.deintVideo && a.convertYuvRange == b.convertYuvRange
               && sameDrawnInputs(a.inputs, b.inputs) && a.inputViews == b.inputViews);
}

// Inputs whose picture is made from earlier frames: the output and preview
// copies, frame and video delays, and engine views beneath a picture.
bool showsEarlierFrames(const FrameContext& frame, const FrameState& state)
{
    if (!state.inputViews.empty())
        return true;
    return std::any_of(state.inputs.begin(), state.inputs.end(), [&](const InputState& in) {
        if (in.frameDelay > 0)
            return true;
        const PictureOrigin origin = frame.origin(in);
        return origin == PictureOrigin::Programme || origin == PictureOrigin::Preview
               || origin == PictureOrigin::VideoDelay;
    });
}

}  // namespace

FrameReuse::FrameReuse(const FrameContext& frame, const Canvas& canvas) : frame_(frame), canvas_(canvas) {}

std::vector<FrameReuse::PictureId> FrameReuse::shownPictures() const
{
    std::vector<PictureId> ids;
    const FrameState* state = frame_.state();
    if (!state)
        return ids;
    ids.reserve(state->feeds.size());
    for (const auto& [key, entry] : state->feeds) {
        const FeedSnapshot* shown = frame_.pictureFor(key);
        ids.push_back({key, shown->feed.get(), shown->picture.get(), shown->counter, shown->paused});
    }
    return ids;
}

bool FrameReuse::sameAsDrawn(const RenderPlan& plan) const
{
    const FrameState* state = frame_.state();
    if (!drawn_.valid || drawn_.redrawNext || !state || !drawn_.plan.frameState)
        return false;
    if (drawn_.width != canvas_.width() || drawn_.height != canvas_.height())
        return false;
    if (!samePlan(plan, drawn_.plan) || !sameSettings(*state, *drawn_.plan.frameState))
        return false;
    if (showsEarlierFrames(frame_, *state))
        return false;
    return shownPictures() == drawn_.pictures;
}

void FrameReuse::remember(const RenderPlan& plan, bool redrawNext)
{
    drawn_.plan = plan;
    drawn_.plan.frameState = frame_.snapshot();
    drawn_.pictures = shownPictures();
    drawn_.width = canvas_.width();
    drawn_.height = canvas_.height();
    drawn_.redrawNext = redrawNext;
    drawn_.valid = true;
}

}  // namespace kvn
