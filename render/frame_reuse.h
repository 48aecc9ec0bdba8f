#pragma once
// Whether a frame would draw what the last drawn frame drew: the same plan,
// the same frame settings and input settings and the same pictures. Such a
// frame is not drawn again; the previous pictures stand. Inputs that show
// earlier frames (the "Output" and "Preview" copies, frame and video
// delays, engine views beneath a picture) draw every frame. Render thread.
#include "render/render_plan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

class Canvas;
class FrameContext;

class FrameReuse {
public:
    FrameReuse(const FrameContext& frame, const Canvas& canvas);

    // Whether the plan, with the frame's snapshot and pictures at the canvas's size, draws what was drawn last.
    bool sameAsDrawn(const RenderPlan& plan) const;
    // The plan was drawn; `redrawNext`: the next frame differs even from the same plan (a field shown again).
    void remember(const RenderPlan& plan, bool redrawNext);
    // The next frame is drawn whatever it shows.
    void forget() { drawn_ = Drawn{}; }

private:
    // The picture a frame shows of an input with a running source.
    struct PictureId {
        std::string key;
        const void* feed = nullptr;
        const void* picture = nullptr;
        std::uint64_t counter = 0;
        bool paused = false;
        bool operator==(const PictureId&) const = default;
    };
    struct Drawn {
        bool valid = false;
        bool redrawNext = false;
        RenderPlan plan;  // with the frame state it was drawn from
        std::vector<PictureId> pictures;
        int width = 0;
        int height = 0;
    };

    std::vector<PictureId> shownPictures() const;

    const FrameContext& frame_;
    const Canvas& canvas_;
    Drawn drawn_;
};

}  // namespace kvn
