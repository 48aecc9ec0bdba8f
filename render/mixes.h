#pragma once
// The frame's mixes: each Mix input's mix and preview, the main mix into the
// output, the preview with its overlays, and the output with only some
// overlay channels. A mix is its programme picture or the running
// transition (the transition program, a stinger with its matte, or the
// Merge morph of two inputs and their layers) over opaque black, the
// overlay channels with their own in and out effects, a stinger above them
// and the fade to black. Render thread.
#include "render/render_plan.h"
#include "render/target.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kvn {

class Canvas;
class FrameContext;
class FrameTargets;
class InputViews;
struct GpuTex;
struct VideoFrame;

class Mixes {
public:
    // The mixes draw into `targets` and take their pictures from `views`.
    Mixes(const FrameContext& frame, Canvas& canvas, FrameTargets& targets, InputViews& views);
    Mixes(const Mixes&) = delete;
    Mixes& operator=(const Mixes&) = delete;

    // The plan's mixes: the Mix inputs' mixes and previews and the main mix
    // (its programme drawn straight into the output when nothing else of
    // the frame shows the programme's view); the preview too when the frame
    // shows it (a multiview, an input showing the preview), else only once
    // something asks for it.
    void draw(const RenderPlan& plan);
    // The output of the frame drawn last, drawn at most once a frame. An
    // output that is its programme's opaque picture as it stands at the
    // production size is that converted picture: nothing is drawn.
    GpuTex* output();
    // What output gave last, drawing nothing.
    GpuTex* shownOutput() const;
    // The picture the output is, as it stands, when the main mix is one
    // input's picture alone over the whole canvas (nothing over it, no
    // transition or fade) and the picture is opaque; none otherwise.
    const VideoFrame* outputPicture();
    // The preview of the frame drawn last, drawn at most once a frame.
    GpuTex* preview();
    // The input the preview shows alone (no overlays on it), when it does.
    const std::string* previewInputAlone() const;
    // The preview drawn straight into a target of another size (a monitor)
    // when the frame has not drawn it at the production size; false then
    // the target is not touched.
    bool drawPreviewInto(CompositorTarget& target);
    // The main mix of the last drawn frame with only the overlay channels
    // set in `number` (bits 0..15), drawn at most once a frame.
    GpuTex* channelView(std::uint32_t number);

private:
    // The mix into the target: the programme picture or the running
    // transition over opaque black, the overlays (only the channels set in
    // `channels`, 0..15, when given), a stinger above them and the fade to black.
    void drawMix(CompositorTarget& target, const MixPlan& mix, std::optional<std::uint32_t> channels = std::nullopt);
    // Clears the target and draws the transition program from a to b over the whole canvas.
    void shaderTransition(CompositorTarget& target, GpuTex* a, GpuTex* b, int effect, double t);
    // The same over opaque black, straight into the target: one pass where
    // a temporary and its copy onto black took two.
    void transitionOnBlack(CompositorTarget& target, GpuTex* a, GpuTex* b, int effect, double t);
    void drawTransition(GpuTex* a, GpuTex* b, int effect, double t, bool blend);
    // The Merge morph: the parts (an input and its layers) the two inputs
    // share move from their place in a to their place in b.
    void mergeTransition(CompositorTarget& target, const std::string& a, const std::string& b, double t,
                         bool mergeOnTop);
    // Reveals b through the matte into the destination's content.
    void matteReveal(CompositorTarget& destination, GpuTex* b, GpuTex* matte, MatteMode mode);
    void drawOverlay(CompositorTarget& target, const OverlayLayer& overlay);
    void drawPreview(CompositorTarget& target);
    // The programme's converted picture when it is the whole output as it stands; none otherwise.
    GpuTex* programmeAsOutput();

    const FrameContext& frame_;
    Canvas& canvas_;
    FrameTargets& targets_;
    InputViews& views_;
    // Of the last drawn frame.
    MixPlan mainMix_;
    MixPlan previewMix_;
    std::int64_t outputDrawn_ = -1;   // the frame drawn whose output the target holds
    std::int64_t previewDrawn_ = -1;  // the frame drawn whose preview the target holds
    bool outputAlone_ = false;        // nothing else of the frame drawn last shows the main programme's view
    bool outputIsPicture_ = false;    // the output shows its programme's converted picture
    bool programmeInPlace_ = false;  // while the main mix draws: its programme's view is wanted by nothing else
};

}  // namespace kvn
