// Dry draws of the capture and transition programs into tiny targets.
#include "render/program_warmup.h"

#include "render/canvas.h"
#include "render/capture_drawing.h"
#include "render/shader_blocks.h"

#include <QByteArray>
#include <iterator>

namespace kvn {

namespace {

// The targets' size: only the programs matter, and whether a texture's
// sides are powers of two (software GL compiles each case apart; views
// mostly are not).
constexpr int kSide = 6;
constexpr int kLarger = 10;  // a source the drawings scale down

struct PlaneCase {
    YuvPlane mode;
    TextureFormat format;
    int width;  // of the target, in texels
};

}  // namespace

void warmPrograms(Canvas& canvas, CaptureDrawing& captures)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    // One source the size of the targets (sampled nearest, one to one) and
    // a larger one (filtered), as captures at and below their view's size draw.
    CompositorTarget same, larger;
    Gpu::makeTarget(same, kSide, kSide, TextureFormat::Rgba8);
    Gpu::makeTarget(larger, kLarger, kLarger, TextureFormat::Rgba8);
    for (CompositorTarget* source : {&same, &larger})
        Gpu::beginTargetPass(*source, true, {0, 0, 0, 1});
    if (!same.texture || !larger.texture)
        return;

    const PlaneCase planes[] = {
        {YuvPlane::Luma, TextureFormat::R8, kSide},        {YuvPlane::Chroma, TextureFormat::Rg8, kSide / 2},
        {YuvPlane::Uyvy, TextureFormat::Rgba8, kSide / 2}, {YuvPlane::Bgrx, TextureFormat::Rgba8, kSide},
        {YuvPlane::Bgra, TextureFormat::Rgba8, kSide},     {YuvPlane::BgraStraight, TextureFormat::Rgba8, kSide},
    };
    CompositorTarget targets[std::size(planes)];
    for (std::size_t i = 0; i < std::size(planes); ++i) {
        const PlaneCase& p = planes[i];
        const int height = p.mode == YuvPlane::Chroma ? kSide / 2 : kSide;
        Gpu::makeTarget(targets[i], p.width, height, p.format);
        if (!targets[i].texture)
            continue;
        for (CompositorTarget* source : {&same, &larger})
            captures.drawPlane(targets[i], source->texture, p.mode, kSide, kSide);
        if (p.mode == YuvPlane::Luma || p.mode == YuvPlane::Chroma || p.mode == YuvPlane::Uyvy)
            gpu->readBack(targets[i].texture, [](const QByteArray&) {});
    }

    // The RGBA and BGRA captures' flipped copies.
    CompositorTarget flipped;
    Gpu::makeTarget(flipped, kSide, kSide, TextureFormat::Rgba8);
    if (flipped.texture) {
        for (const bool swapRB : {false, true}) {
            Gpu::beginTargetPass(flipped, true, {0, 0, 0, 1});
            captures.drawFlipped(same.texture, kSide, kSide, swapRB);
        }
        gpu->readBack(flipped.texture, [](const QByteArray&) {});
    }

    // The transitions (an overlay's or a mix's), from two pictures.
    CompositorTarget transition;
    Gpu::makeTarget(transition, kSide, kSide, TextureFormat::Rgba8);
    if (transition.texture) {
        // An overlay comes in from the empty texture, a mix goes from one view to another.
        const TransitionBlock block{0.5f, 0, 1.0f};
        const GpuQuad quad = quadOf(canvas.pixelTransform(0, 0, kSide, kSide, kSide, kSide));
        for (GpuTex* from : {canvas.empty(), larger.texture}) {
            Gpu::beginTargetPass(transition, true, {0, 0, 0, 0});
            gpu->draw(GpuProgram::Transition, quad, &block, int(sizeof block), {from ? from : same.texture, same.texture},
                      false);
        }
    }
    // The targets go once the device has drawn them.
    gpu->submit(true);
}

}  // namespace kvn
