#pragma once
// The production-sized targets of the frame's fixed pictures: the output and
// the preview, their copies of the frame before (what the "Output" and
// "Preview" inputs and the engine views beneath a picture show), the two
// multiviews, each Mix input's output and preview, the output with only some
// overlay channels, and the views through output levels. The mixes and
// multiviews draw into them; the input views and consumers read them.
// Render thread.
#include "render/target.h"

#include <cstdint>
#include <map>
#include <string>

namespace kvn {

class Canvas;
struct FrameState;
class FrameContext;
struct GpuTex;
struct ViewKind;

class FrameTargets {
public:
    FrameTargets(const FrameContext& frame, Canvas& canvas);
    FrameTargets(const FrameTargets&) = delete;
    FrameTargets& operator=(const FrameTargets&) = delete;
    ~FrameTargets();

    // The output, preview, copies and multiviews at the production size.
    void create();
    // Everything else made at the production size goes (a new size).
    void clear();
    // The targets of a Mix input.
    void dispose(const std::string& mixKey);
    // The targets of Mix inputs the frame no longer has.
    void forgetAbsent(const FrameState& state);

    // The output's target; an output that is its programme's picture as it
    // stands shows that picture instead (Mixes::output).
    CompositorTarget& output() { return output_; }
    CompositorTarget& preview() { return preview_; }
    GpuTex* outputCopy() const { return outputCopy_.texture; }
    GpuTex* previewCopy() const { return previewCopy_.texture; }
    // Refreshes the copies from the frame before's pictures (`output`: its
    // output as it was shown), before this frame draws over them, and each
    // only when some input shows it.
    void refreshCopies(GpuTex* output);
    // Whether an input of this frame shows the preview (its copy).
    bool previewCopyWanted() const { return previewWanted_; }
    // Multiview 1 (0) or 2 (1).
    CompositorTarget& multiview(int number) { return number == 1 ? multiview2_ : multiview1_; }

    // A Mix input's targets, made when first asked for.
    CompositorTarget& mixOutput(const std::string& mixKey);
    CompositorTarget& mixPreview(const std::string& mixKey);
    // A Mix input's output as it stands; none before its first drawing.
    GpuTex* mixOutputTexture(const std::string& mixKey) const;
    // The output with the overlay channels of `number` (kvn::ViewKind::OverlaySubset), made when first asked for.
    CompositorTarget& channelSubset(std::uint32_t number);
    // The target of a view through output levels, made when first asked for.
    CompositorTarget& levels(const ViewKind& view);

    // What a view of any kind but Input holds now, drawing nothing.
    GpuTex* rendered(const ViewKind& view) const;

private:
    const FrameContext& frame_;
    Canvas& canvas_;
    CompositorTarget output_, preview_, outputCopy_, previewCopy_, multiview1_, multiview2_;
    std::map<std::string, CompositorTarget> mixOutputs_;
    std::map<std::string, CompositorTarget> mixPreviews_;
    std::map<std::uint32_t, CompositorTarget> subsets_;
    std::map<std::string, CompositorTarget> levels_;
    bool previewWanted_ = false;
};

}  // namespace kvn
