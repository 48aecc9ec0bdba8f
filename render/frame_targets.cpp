// The targets of the frame's fixed pictures, the copies of the frame before,
// and what a view of each kind but Input holds. Render thread.
#include "render/frame_targets.h"

#include "model/input_kinds.h"
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/view_kind.h"

#include <tuple>

namespace kvn {

namespace {

constexpr std::array<float, 4> kClearColour = {0, 0, 0, 0};

// Looks up without inserting, so asking for a picture nobody has drawn gives null and leaves the
// map as it was.
template <class Key>
GpuTex* textureIn(const std::map<Key, CompositorTarget>& targets, const Key& key)
{
    const auto it = targets.find(key);
    return it != targets.end() ? it->second.texture : nullptr;
}

// Inserts an empty target on first use and has the canvas fit it at every request. The reference
// stays good while other keys are added, but ends when its own entry is erased.
template <class Key>
CompositorTarget& made(std::map<Key, CompositorTarget>& targets, const Key& key, const Canvas& canvas)
{
    CompositorTarget& target = targets[key];
    canvas.fit(target);
    return target;
}

}  // namespace

FrameTargets::FrameTargets(const FrameContext& frame, Canvas& canvas) : frame_(frame), canvas_(canvas) {}

FrameTargets::~FrameTargets() = default;

void FrameTargets::create()
{
    for (CompositorTarget* t : {&output_, &preview_, &outputCopy_, &previewCopy_, &multiview1_, &multiview2_})
        Gpu::makeTarget(*t, canvas_.width(), canvas_.height(), TextureFormat::Rgba8);
}

// The six fixed targets are not touched here; create() makes those again. References handed out
// earlier from these four maps are invalid afterwards.
void FrameTargets::clear()
{
    mixOutputs_.clear();
    mixPreviews_.clear();
    subsets_.clear();
    levels_.clear();
}

void FrameTargets::dispose(const std::string& mixKey)
{
    mixOutputs_.erase(mixKey);
    mixPreviews_.erase(mixKey);
}

// Only the two maps keyed by input are pruned. Subsets and levels are keyed by channel number and
// view text, so they stay until clear().
void FrameTargets::forgetAbsent(const FrameState& state)
{
    const auto absent = [&](const auto& entry) { return !state.indexByKey.count(entry.first); };
    std::erase_if(mixOutputs_, absent);
    std::erase_if(mixPreviews_, absent);
}

void FrameTargets::refreshCopies(GpuTex* output)
{
    bool copyOutput = false;
    bool preview = false;
    // Without a snapshot neither copy is wanted, and the preview flag falls back to false instead
    // of keeping the last frame's answer.
    if (const FrameState* state = frame_.state()) {
        for (const InputState& in : state->inputs) {
            const PictureOrigin origin = frame_.origin(in);
            copyOutput = copyOutput || origin == PictureOrigin::Programme;
            preview = preview || origin == PictureOrigin::Preview;
        }
        for (const auto& [key, view] : state->inputViews) {
            // An overlay subset asks for the output's copy just as a plain output view does.
            copyOutput = copyOutput || view.kind == ViewKind::Output || view.kind == ViewKind::OverlaySubset;
            preview = preview || view.kind == ViewKind::Preview;
        }
    }
    previewWanted_ = preview;
    for (auto [copy, source, wanted] :
         {std::tuple{&outputCopy_, output, copyOutput}, std::tuple{&previewCopy_, preview_.texture, preview}}) {
        if (!wanted)
            continue;
        Gpu::beginTargetPass(*copy, false, kClearColour);
        canvas_.blit(source, canvas_.whole(), BlitParams{});
        // The frame number is stamped only on a copy refreshed now; one that is not wanted keeps
        // its old picture and number.
        copy->frame = frame_.drawing();
    }
}

CompositorTarget& FrameTargets::mixOutput(const std::string& mixKey) { return made(mixOutputs_, mixKey, canvas_); }

CompositorTarget& FrameTargets::mixPreview(const std::string& mixKey) { return made(mixPreviews_, mixKey, canvas_); }

GpuTex* FrameTargets::mixOutputTexture(const std::string& mixKey) const { return textureIn(mixOutputs_, mixKey); }

CompositorTarget& FrameTargets::channelSubset(std::uint32_t number) { return made(subsets_, number, canvas_); }

// The view's text is the key and includes both levels, so the same view at black levels 0 and 16
// has two separate targets.
CompositorTarget& FrameTargets::levels(const ViewKind& view) { return made(levels_, view.text(), canvas_); }

// Levels are checked first because such a view has a target of its own, whatever its kind; falling
// through to the switch would give the picture without them. The result is null for a map entry
// not made yet and for kinds the switch does not name. Multiview number 1 is the second multiview,
// any other number the first.
GpuTex* FrameTargets::rendered(const ViewKind& view) const
{
    if (view.wantsLevels())
        return textureIn(levels_, view.text());
    switch (view.kind) {
    case ViewKind::Preview:
        return preview_.texture;
    case ViewKind::Output:
        return output_.texture;
    case ViewKind::Multiview:
        return view.number == 1 ? multiview2_.texture : multiview1_.texture;
    case ViewKind::MixPreview:
        return textureIn(mixPreviews_, view.name);
    case ViewKind::MixOutput:
        return textureIn(mixOutputs_, view.name);
    case ViewKind::OverlaySubset:
        return textureIn(subsets_, std::uint32_t(view.number));
    default:
        return nullptr;
    }
}

}  // namespace kvn
