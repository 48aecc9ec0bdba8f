// Textured quads (plain, flipped for read-backs, a capture plane) and the
// transform of a pixel rectangle.
#include "render/colour_text.h"
#include "render/frame_renderer.h"
#include "render/shader_blocks.h"

#include <algorithm>

namespace kvn {

GpuQuad quadOf(const Transform& transform, float u0, float v0, float u1, float v1, float rotX, float rotY)
{
    GpuQuad quad;
    std::copy(&transform.m[0][0], &transform.m[0][0] + 9, &quad.m[0][0]);
    quad.u0 = u0;
    quad.v0 = v0;
    quad.u1 = u1;
    quad.v1 = v1;
    quad.rotX = rotX;
    quad.rotY = rotY;
    return quad;
}

Transform FrameRenderer::pixelTransform(double x, double y, double w, double h, double cw, double ch) const
{
    if (cw <= 0)
        cw = productionWidth;
    if (ch <= 0)
        ch = productionHeight;
    // A · S(2/cw, 2/ch) · T(x, y) · S(w, h), A taking 0..2 to -1..1.
    return Transform::translation(-1, -1) * Transform::scaling(2 / cw, 2 / ch) * Transform::translation(x, y)
           * Transform::scaling(w, h);
}

void FrameRenderer::blit(GpuTex* texture, const Transform& transform, const BlitParams& params,
                      const std::optional<GpuRect>& scissor)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    const auto border = colourFromText(params.borderColour);
    BlitBlock block{};
    block.tint[0] = params.tintR;
    block.tint[1] = params.tintG;
    block.tint[2] = params.tintB;
    block.tint[3] = 1;
    block.borderColour[0] = border[0];
    block.borderColour[1] = border[1];
    block.borderColour[2] = border[2];
    block.borderColour[3] = 1;
    block.sizePx[0] = params.width > 0 ? params.width : float(productionWidth);
    block.sizePx[1] = params.height > 0 ? params.height : float(productionHeight);
    block.opacity = params.opacity;
    block.border = params.border;
    block.radius = params.radius;
    block.noTex = 0;
    block.swapRB = params.swapRB ? 1 : 0;
    const GpuQuad quad = quadOf(transform, params.u0, params.v0, params.u1, params.v1, params.rotX, params.rotY);
    gpu->draw(GpuProgram::Blit, quad, &block, int(sizeof block), {texture}, params.blend, scissor);
}

void FrameRenderer::blitOver(GpuTex* texture, const Transform& transform)
{
    BlitParams params;
    params.blend = true;
    blit(texture, transform, params);
}

void FrameRenderer::blitFlipped(GpuTex* texture, int width, int height, bool swapRB)
{
    BlitParams flipped;
    flipped.v0 = 1;
    flipped.v1 = 0;
    flipped.width = float(width);
    flipped.height = float(height);
    flipped.swapRB = swapRB;
    blit(texture, pixelTransform(0, 0, width, height, width, height), flipped);
}

void FrameRenderer::drawPlane(const Target& plane, GpuTex* source, YuvPlane mode, int width, int height)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    Gpu::beginTargetPass(plane, false, {0, 0, 0, 0});  // the plane is drawn whole, blending off
    YuvBlock block{};
    block.texel[0] = 1.0f / float(width);
    block.texel[1] = 1.0f / float(height);
    block.plane = int(mode);
    const GpuQuad quad = quadOf(pixelTransform(0, 0, plane.width, plane.height, plane.width, plane.height), 0, 1, 1, 0);
    gpu->draw(GpuProgram::Yuv, quad, &block, int(sizeof block), {source}, false);
}

}  // namespace kvn
