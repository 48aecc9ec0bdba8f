#pragma once
// Every view a consumer asks for by its kind (render/view_kind.h): the
// output, preview and multiviews as the frame drew them, an input's view,
// clean view or source view, a Mix input's preview or output, the output
// with only some overlay channels, each optionally through output levels.
// Render thread.
#include <cstdint>

namespace kvn {

class Canvas;
struct CompositorTarget;
class FrameContext;
class FrameTargets;
class InputPictures;
class InputViews;
class Mixes;
struct GpuTex;
struct VideoFrame;
struct ViewKind;

class Views {
public:
    Views(const FrameContext& frame, Canvas& canvas, InputPictures& pictures, FrameTargets& targets,
          InputViews& inputs, Mixes& mixes);
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    // The view's texture, drawn when this frame has not drawn it yet; none for an unknown kind.
    GpuTex* render(const ViewKind& view);
    // The one input picture the view is, as it stands (the output or an
    // input's view that is a picture stretched over the canvas and nothing
    // more), drawing nothing; none otherwise.
    const VideoFrame* pictureAsIs(const ViewKind& view);
    // What the view holds now, drawing nothing.
    GpuTex* rendered(const ViewKind& view) const;
    // The view drawn straight into a target of its own size (a monitor's)
    // when this frame draws it for nobody else; false: the target is not
    // touched, and the view is to be scaled into it.
    bool drawInto(const ViewKind& view, CompositorTarget& target);
    // A number for what the view shows now, the same while it shows the
    // same (an input's view, or the preview of one input alone); 0 when
    // that cannot be told.
    std::uint64_t contentStamp(const ViewKind& view);

private:
    const FrameContext& frame_;
    Canvas& canvas_;
    InputPictures& pictures_;
    FrameTargets& targets_;
    InputViews& inputs_;
    Mixes& mixes_;
};

}  // namespace kvn
