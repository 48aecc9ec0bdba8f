// Views by kind: what render draws (at most once a frame) and what rendered
// finds without drawing. Render thread.
#include "render/views.h"

#include "model/input_state.h"
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/frame_targets.h"
#include "render/input_pictures.h"
#include "render/input_views.h"
#include "render/mixes.h"
#include "render/view_kind.h"

namespace kvn {

// Routes a view request by its kind to the part that holds the picture: inputs_ for inputs, mixes_
// for the output, overlay channels and preview, targets_ for the rest. render may draw, drawInto
// fills a target the caller brings, and the others look up what is known without drawing. A view
// with output levels is a second pass over its plain view, so the shortcuts decline it and its
// texture is kept in targets_.
Views::Views(const FrameContext& frame, Canvas& canvas, InputPictures& pictures, FrameTargets& targets,
             InputViews& inputs, Mixes& mixes)
    : frame_(frame), canvas_(canvas), pictures_(pictures), targets_(targets), inputs_(inputs), mixes_(mixes)
{
}

GpuTex* Views::render(const ViewKind& view)
{
    // Levels go on top of the plain view: render calls itself with 0 and 255 for the source, then
    // draws that into a target of its own. Without a source the levels target is not touched.
    if (view.wantsLevels()) {
        ViewKind plain = view;
        plain.blackLevel = 0;
        plain.whiteLevel = 255;
        GpuTex* source = render(plain);
        if (!source)
            return nullptr;
        CompositorTarget& target = targets_.levels(view);
        // A second request in the same frame gets the texture already drawn; the frame number
        // stored below tells.
        if (target.texture && target.frame == frame_.number())
            return target.texture;
        target.frame = frame_.number();
        Gpu::beginTargetPass(target, true, {0, 0, 0, 0});
        // A default input with output levels (held to 0..255 by the processing):
        // everything else passes through.
        InputState levels;
        levels.colourAdjust.blackLevel = view.blackLevel;
        levels.colourAdjust.whiteLevel = view.whiteLevel;
        pictures_.drawProcessed(source, levels, canvas_.placement(Position{}, canvas_.width(), canvas_.height(), true),
                                nullptr, canvas_.width(), canvas_.height(), false);
        return target.texture;
    }
    switch (view.kind) {
    case ViewKind::Input:
        if (view.number == 1)
            return inputs_.cleanView(view.name);
        if (view.number == 2)
            return inputs_.sourceView(view.name);
        return inputs_.view(view.name, 0);
    case ViewKind::Output:
        return mixes_.output();
    case ViewKind::OverlaySubset:
        return mixes_.channelView(std::uint32_t(view.number));
    case ViewKind::Preview:
        return mixes_.preview();
    default:
        return targets_.rendered(view);  // drawn with the frame
    }
}

bool Views::drawInto(const ViewKind& view, CompositorTarget& target)
{
    if (view.wantsLevels())
        return false;
    switch (view.kind) {
    case ViewKind::Preview:
        return mixes_.drawPreviewInto(target);
    case ViewKind::Input:
        // Numbers 1 and 2 are the clean and source views, which only render supplies.
        return view.number != 1 && view.number != 2 && inputs_.drawInto(target, view.name);
    default:
        return false;
    }
}

const VideoFrame* Views::pictureAsIs(const ViewKind& view)
{
    if (view.wantsLevels())
        return nullptr;
    if (view.kind == ViewKind::Output)
        return mixes_.outputPicture();
    if (view.kind == ViewKind::Input && view.number != 1 && view.number != 2)
        return inputs_.pictureAsIs(view.name);
    return nullptr;
}

std::uint64_t Views::contentStamp(const ViewKind& view)
{
    // Levels change the picture without changing the input's stamp, so a stamp here would mislead.
    if (view.wantsLevels())
        return 0;
    if (view.kind == ViewKind::Input && view.number != 1 && view.number != 2)
        return inputs_.contentStamp(view.name);
    if (view.kind == ViewKind::Preview)
        if (const std::string* alone = mixes_.previewInputAlone())
            return inputs_.contentStamp(*alone);
    return 0;
}

GpuTex* Views::rendered(const ViewKind& view) const
{
    if (!view.wantsLevels() && view.kind == ViewKind::Input)
        return inputs_.rendered(view.name, view.number);
    if (!view.wantsLevels() && view.kind == ViewKind::Output)
        return mixes_.shownOutput();
    // Levels views of an input or the output end here too, so they are never answered with the
    // plain picture.
    return targets_.rendered(view);
}

}  // namespace kvn
