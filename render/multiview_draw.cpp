// A multiview drawn into its target: each tile's picture at the production
// aspect over black, its audio meters, then the label picture over all.
#include "render/multiviews.h"

#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/frame_targets.h"
#include "render/input_pictures.h"
#include "render/input_views.h"
#include "render/multiview_labels.h"
#include "render/multiview_layouts.h"
#include "render/multiview_overlay.h"

#include <QImage>
#include <algorithm>
#include <memory>

namespace kvn {

namespace {

constexpr std::array<float, 4> kMultiviewBackground = {0.04f, 0.05f, 0.06f, 1};

}  // namespace

Multiviews::Multiviews(const FrameContext& frame, Canvas& canvas, FrameTargets& targets, InputViews& views)
    : frame_(frame), canvas_(canvas), targets_(targets), views_(views)
{
}

Multiviews::~Multiviews()
{
    // The label textures are allocated by draw, so they are released here; the targets' own
    // textures belong to FrameTargets.
    for (Labels& labels : labels_)
        releaseTexture(labels.texture);
}

void Multiviews::forgetLabels()
{
    // A real signature begins with the width and a newline, so an empty one matches no request and
    // the multiview's next draw rebuilds its picture. The texture is kept and reused if its size
    // still fits.
    for (Labels& labels : labels_)
        labels.signature.clear();
}

void Multiviews::draw(const MultiviewOverlay& request, int number, GpuTex* output)
{
    CompositorTarget& target = targets_.multiview(number);
    target.frame = frame_.drawing();
    Gpu* gpu = Gpu::instance();
    if (!gpu || !target.texture)
        return;
    const int W = canvas_.width();
    const int H = canvas_.height();
    // A pixel rectangle given from the top, as a transform of the canvas.
    const auto fromTop = [&](double x, double y, double w, double h) {
        // The canvas counts y from the bottom, so the rectangle is placed by its lower edge: with
        // H = 1080, y = 0 and h = 540 it starts at 540.
        return canvas_.pixelTransform(x, H - y - h, w, h, W, H);
    };

    Gpu::beginTargetPass(target, true, kMultiviewBackground);
    const auto& tiles = multiviewLayouts()[std::size_t(clampedLayout(request.layout))].tiles;
    // The request may hold more or fewer tiles than the layout; the surplus on either side is not
    // drawn.
    const std::size_t count = std::min(tiles.size(), request.tiles.size());
    for (std::size_t i = 0; i < count; ++i) {
        const MultiviewTile& tile = request.tiles[i];
        const TileGeometry g = tileGeometry(tiles[i], W, H, request.titleTop);
        GpuTex* picture = nullptr;
        if (tile.view == "preview")
            picture = targets_.preview().texture;
        else if (tile.view == "output")
            picture = output;
        else if (!tile.view.empty())
            picture = views_.viewAt(tile.view, {g.pictureWidth, g.pictureHeight});
        // Drawing the input's view may have opened other passes.
        Gpu::beginTargetPass(target, false, kMultiviewBackground);
        const Transform place = fromTop(g.pictureX, g.pictureY, g.pictureWidth, g.pictureHeight);
        // Drawn even without a picture, so an empty view shows as a black tile and not as the
        // background colour.
        canvas_.drawFill(place, {0, 0, 0, 1});
        if (picture)
            canvas_.blitOver(picture, place);
        // The left level alone decides whether there are meters. A level of 0 still gets its two
        // dark bars, without a fill.
        if (tile.levelLeft < 0)
            continue;
        for (const MeterBar& bar : meterBars(g, tile.levelLeft, tile.levelRight)) {
            canvas_.drawFill(fromTop(bar.x, bar.y, bar.width, bar.height), {0, 0, 0, 0.6f});
            if (bar.fill > 0) {
                // The fill grows upwards: a bar 400 high with fill 0.75 gets 300 pixels, starting
                // 100 below its top.
                const double filled = bar.fill * bar.height;
                canvas_.drawFill(fromTop(bar.x, bar.y + bar.height - filled, bar.width, filled),
                         {bar.colour[0], bar.colour[1], bar.colour[2], 1});
            }
        }
    }

    Labels& labels = labels_[std::size_t(std::clamp(number, 0, 1))];
    const std::string signature = multiviewLabelSignature(request, W);
    // The height is compared separately because the signature holds only the width.
    if (!labels.texture || signature != labels.signature || labels.width != W || labels.height != H) {
        if (labels.texture && (labels.width != W || labels.height != H))
            releaseTexture(labels.texture);
        if (!labels.texture)
            labels.texture = gpu->newTexture(W, H, TextureFormat::Rgba8, false);
        labels.width = W;
        labels.height = H;
        // Shared, and passed to the upload beside its raw bits, so that a holder of the pointer
        // keeps the pixels alive.
        auto picture = std::make_shared<QImage>(multiviewLabelPicture(request, W, H));
        if (labels.texture)
            gpu->upload(labels.texture, picture->constBits(), int(picture->bytesPerLine()), picture);
        // Stored even if no texture could be made; the null texture alone makes the next draw try
        // again.
        labels.signature = signature;
        ++labelDraws_;
    }
    if (!labels.texture)
        return;
    Gpu::beginTargetPass(target, false, kMultiviewBackground);
    BlitParams params;
    params.blend = true;
    params.u0 = 0;
    // v runs from 1 to 0 because the uploaded image has its top row first.
    params.v0 = 1;
    params.u1 = 1;
    params.v1 = 0;
    canvas_.blit(labels.texture, canvas_.pixelTransform(0, 0, W, H, W, H), params);
}

}  // namespace kvn
