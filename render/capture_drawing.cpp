// Views drawn into capture planes and read-back targets, textures read back
// into images, and the targets of dropped captures held until no frame in
// flight can draw them. Render thread, but retire: any thread.
#include "render/capture_drawing.h"

#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/shader_blocks.h"
#include "render/views.h"

#include <QImage>
#include <algorithm>

namespace kvn {

namespace {

// Fills the image's rows with the texture's bytes when enough arrive (waits for the GPU).
void readBackInto(GpuTex* texture, QImage& image)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || !texture)
        return;
    gpu->readBack(texture, [&image](const QByteArray& pixels) {
        if (pixels.size() < image.sizeInBytes())
            return;  // short: the image keeps what it was filled with
        const int row = image.width() * 4;
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(pixels.constData() + qsizetype(y) * row, row, reinterpret_cast<char*>(image.scanLine(y)));
    });
    gpu->submit(true);
}

}  // namespace

CaptureDrawing::CaptureDrawing(const FrameContext& frame, Canvas& canvas, Views& views)
    : frame_(frame), canvas_(canvas), views_(views)
{
}

CaptureDrawing::~CaptureDrawing() = default;

GpuTex* CaptureDrawing::view(const ViewKind& view) { return views_.render(view); }

const VideoFrame* CaptureDrawing::pictureAsIs(const ViewKind& view) { return views_.pictureAsIs(view); }

GpuTex* CaptureDrawing::empty() const { return canvas_.empty(); }

void CaptureDrawing::drawPlane(const CompositorTarget& plane, GpuTex* source, YuvPlane mode, int width, int height)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    Gpu::beginTargetPass(plane, false, {0, 0, 0, 0});  // the plane is drawn whole, blending off
    YuvBlock block{};
    block.texel[0] = 1.0f / float(width);
    block.texel[1] = 1.0f / float(height);
    block.plane = int(mode);
    const GpuQuad quad =
        quadOf(canvas_.pixelTransform(0, 0, plane.width, plane.height, plane.width, plane.height), 0, 1, 1, 0);
    gpu->draw(GpuProgram::Yuv, quad, &block, int(sizeof block), {source}, false);
}

void CaptureDrawing::drawFlipped(GpuTex* texture, int width, int height, bool swapRB)
{
    BlitParams flipped;
    flipped.v0 = 1;
    flipped.v1 = 0;
    flipped.width = float(width);
    flipped.height = float(height);
    flipped.swapRB = swapRB;
    canvas_.blit(texture, canvas_.pixelTransform(0, 0, width, height, width, height), flipped);
}

void CaptureDrawing::readView(const ViewKind& view, QImage& image)
{
    if (!Gpu::instance())
        return;
    GpuTex* texture = views_.render(view);
    CompositorTarget target;
    Gpu::makeTarget(target, image.width(), image.height(), TextureFormat::Rgba8);
    if (!target.texture)
        return;
    Gpu::beginTargetPass(target, true, {0, 0, 0, 1});
    if (texture)
        drawFlipped(texture, image.width(), image.height(), false);
    readBackInto(target.texture, image);
}

QImage CaptureDrawing::readTarget(const CompositorTarget& target)
{
    if (!Gpu::instance() || !target.texture)
        return {};
    QImage read(target.width, target.height, QImage::Format_RGBA8888_Premultiplied);
    read.fill(Qt::black);
    readBackInto(target.texture, read);
    return read.mirrored(false, true);
}

void CaptureDrawing::retire(CompositorTarget&& target, std::int64_t after)
{
    std::lock_guard lock(retiredMutex_);
    retired_.push_back({after, std::move(target)});
}

void CaptureDrawing::releaseRetired()
{
    std::lock_guard lock(retiredMutex_);
    std::erase_if(retired_, [this](const Retired& r) { return r.frame <= frame_.number(); });
}

}  // namespace kvn
