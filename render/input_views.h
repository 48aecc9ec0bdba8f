#pragma once
// Inputs as the mixes show them, each drawn at most once a frame into its
// view target: the engine view beneath it, its picture through its
// processing at its main position, its effects and its layers (or, when it
// flattens its layers, picture and layers processed as one). A view is kept
// while its settings, its picture and the views it shows of other inputs
// are unchanged; an input with nothing applied to it that fills the canvas
// has no view target at all, its converted picture is its view. Also the
// clean and source variants, the frame delays and the VideoDelay inputs'
// rings. Render thread.
#include "render/target.h"

#include <memory>
#include <set>
#include <string>

namespace kvn {

class Canvas;
class FrameContext;
class FrameTargets;
class InputEffects;
class InputPictures;
struct DrawnSize;
struct FrameState;
struct GpuTex;
struct VideoFrame;

class InputViews {
public:
    // The Mix inputs' pictures and the output and preview copies come from
    // `targets`, drawn before the inputs that show them.
    InputViews(const FrameContext& frame, Canvas& canvas, InputPictures& pictures, InputEffects& effects,
               FrameTargets& targets);
    InputViews(const InputViews&) = delete;
    InputViews& operator=(const InputViews&) = delete;
    ~InputViews();

    // The input as the mixes show it; `depth` counts the views being drawn
    // around it (a layer's layer), beyond which it shows what it holds.
    GpuTex* view(const std::string& key, int depth = 0);
    // The view to be drawn at `drawn` pixels of its target (a picture-in-
    // picture, a multiview's tile): an input shown as its converted picture
    // has it converted no larger than that.
    GpuTex* viewAt(const std::string& key, DrawnSize drawn);
    // Without its main position's zoom and pan.
    GpuTex* cleanView(const std::string& key);
    // Its source picture as it arrives: nothing of its picture settings applied.
    GpuTex* sourceView(const std::string& key);
    // Without the layers that show the excluded inputs; the empty texture where there is none.
    GpuTex* viewExcluding(const std::string& key, const std::set<std::string>& excluded);
    // The input's picture when its view is that picture stretched over the
    // canvas and nothing more, drawing nothing; none otherwise.
    const VideoFrame* pictureAsIs(const std::string& key);
    // What the clean view (`variant` 1), the source view (2) or else the view holds now, drawing nothing.
    GpuTex* rendered(const std::string& key, int variant) const;
    // The input drawn straight over opaque black into the target when its
    // view would be drawn for this alone; false when the target takes its view.
    bool drawInPlace(CompositorTarget& target, const std::string& key);
    // The input drawn straight over the target's content at `opacity` (an
    // overlay channel), instead of its view over the whole canvas: false
    // when only its view shows it as it is.
    bool drawOverInPlace(CompositorTarget& target, const std::string& key, float opacity);
    // The input's view drawn straight into a target of another size (a
    // monitor's) when the frame has not drawn it and nothing but its picture
    // and layers make it; false leaves the target untouched.
    bool drawInto(CompositorTarget& target, const std::string& key);

    // A frame-delayed input's view drawn this frame though nothing draws it
    // yet: its ring takes a picture every frame, not only when a monitor
    // asks, so it stays full and current for the cut.
    void keepDelayMoving(const std::string& key);

    // The n-th newest picture of a VideoDelay input's ring; none when there is none.
    const CompositorTarget* delayPicture(const std::string& key, int n) const;
    int delayPictureCount(const std::string& key) const;

    // A number for what the input's view shows now, the same while its
    // settings, its picture and the views it shows of other inputs are (a
    // monitor of a standing picture then keeps what it drew); 0 when that
    // cannot be told (it is drawn from other frames' pictures, or from views
    // that change every frame).
    std::uint64_t contentStamp(const std::string& key);

    // Every kept view is drawn anew.
    void forgetKept();
    // Drops the view targets and the pictures shown as views (after a failed frame).
    void dropViews();
    // Drops everything made at the production size (a new size).
    void clear();
    // Forgets everything of an input.
    void dispose(const std::string& key);
    // Forgets everything of the inputs the frame no longer has (drawn again
    // from a plan made before they went, after they were disposed of).
    void forgetAbsent(const FrameState& state);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn
