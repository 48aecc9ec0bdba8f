#pragma once
// The production canvas every part of the renderer draws on: its size, the
// transparent texture drawn where there is no picture, the frame's
// temporaries, and the primitives (textured and filled quads, the placement
// of a picture by a position, pixel rectangles as transforms). Render thread.
#include "render/blit_params.h"
#include "render/gpu.h"
#include "render/placement.h"
#include "render/target.h"
#include "render/transform.h"

#include <array>
#include <cstddef>
#include <deque>
#include <optional>

namespace kvn {

struct Position;

class Canvas {
public:
    using Target = CompositorTarget;

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // A new production size; the temporaries go with the old one.
    void resize(int width, int height);
    // The empty texture (once there is a device).
    void create();
    // The transparent 4 x 4 texture drawn where there is no picture.
    GpuTex* empty() const { return empty_.texture; }
    // Gives the target a texture at the production size when it has none.
    void fit(Target& target) const;

    // A production-sized temporary of this frame; it keeps its place while more are taken.
    Target& temp();
    // The frame's temporaries are free again (at the start of a frame). The
    // pool keeps as many as the frames of the last few seconds needed.
    void freeTemps();
    // Between frames: every temporary goes (an input left: the frames after
    // it take what they need again).
    void dropTemps();

    // The pixel rectangle (x, y, w, h) of a cw x ch canvas, origin bottom-left,
    // y up, as a transform of the unit square to clip space. A canvas size
    // of 0 or below means the production size.
    Transform pixelTransform(double x, double y, double w, double h, double cw, double ch) const;
    // The whole production canvas.
    Transform whole() const { return pixelTransform(0, 0, width_, height_, -1, -1); }
    // A picture of pw x ph placed on the canvas by a position (its crop edges only when `crop` is set).
    Placement placement(const Position& position, double pw, double ph, bool crop) const;

    // Draw into the current pass: replacing its pixels, or over them when params.blend is set.
    void blit(GpuTex* texture, const Transform& transform, const BlitParams& params,
              const std::optional<GpuRect>& scissor = std::nullopt);
    // Blit with the default parameters, premultiplied over the pass content.
    void blitOver(GpuTex* texture, const Transform& transform);
    // A quad of one premultiplied-over colour (alpha in colour[3]) into the current pass.
    void drawFill(const Transform& transform, const std::array<float, 4>& colour);
    // Clears the target to opaque black and blits the picture (when there is one) over it.
    void drawOnBlack(Target& target, GpuTex* picture);

private:
    int width_ = 1920;
    int height_ = 1080;
    Target empty_;
    std::deque<Target> temps_;  // a deque: a temporary in use keeps its place while more are added
    std::size_t tempCursor_ = 0;
    std::size_t tempsNeeded_ = 0;  // the most any frame of this window took
    int tempFrames_ = 0;           // frames of this window
};

// The parameters of a blit over the pass at a placement: its uv rectangle and drawn size.
BlitParams blitAt(const Placement& at);

// The quad of a transform with a uv rectangle and a tilt.
GpuQuad quadOf(const Transform& transform, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float rotX = 0,
               float rotY = 0);

}  // namespace kvn
