// Textured and filled quads, and the transform of a pixel rectangle.
#include "render/canvas.h"
#include "render/colour_text.h"
#include "render/shader_blocks.h"

#include <algorithm>

namespace kvn {

// Copies the nine matrix elements as one run, which relies on both matrices being 3 x 3 in the
// same element order.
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

// The product applies from right to left: scale the unit square to w x h, move it to (x, y), then
// map canvas pixels to clip space. On a 1920 wide canvas x = 960 and w = 960 turn 0..1 into
// 960..1920 and then into 0..1, the right half.
Transform Canvas::pixelTransform(double x, double y, double w, double h, double cw, double ch) const
{
    if (cw <= 0)
        cw = width_;
    if (ch <= 0)
        ch = height_;
    // A · S(2/cw, 2/ch) · T(x, y) · S(w, h), A taking 0..2 to -1..1.
    return Transform::translation(-1, -1) * Transform::scaling(2 / cw, 2 / ch) * Transform::translation(x, y)
           * Transform::scaling(w, h);
}

// Draws into the pass the caller has begun, and does nothing without a Gpu instance.
void Canvas::blit(GpuTex* texture, const Transform& transform, const BlitParams& params,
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
    // Each dimension falls back to the production size on its own when it is 0 or below.
    block.sizePx[0] = params.width > 0 ? params.width : float(width_);
    block.sizePx[1] = params.height > 0 ? params.height : float(height_);
    block.opacity = params.opacity;
    block.border = params.border;
    block.radius = params.radius;
    block.noTex = 0;
    block.swapRB = params.swapRB ? 1 : 0;
    const GpuQuad quad = quadOf(transform, params.u0, params.v0, params.u1, params.v1, params.rotX, params.rotY);
    gpu->draw(GpuProgram::Blit, quad, &block, int(sizeof block), {texture}, params.blend, scissor);
}

void Canvas::blitOver(GpuTex* texture, const Transform& transform)
{
    BlitParams params;
    params.blend = true;
    blit(texture, transform, params);
}

void Canvas::drawFill(const Transform& transform, const std::array<float, 4>& colour)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    BlitBlock block{};
    // Premultiplies the colour, as the blending draw expects: {1, 0.5, 0, 0.5} becomes {0.5, 0.25,
    // 0, 0.5}.
    for (int i = 0; i < 3; ++i)
        block.fill[i] = colour[std::size_t(i)] * colour[3];
    block.fill[3] = colour[3];
    // The block starts zeroed, so tint and opacity need their neutral value 1 set explicitly.
    block.tint[0] = block.tint[1] = block.tint[2] = block.tint[3] = 1;
    block.sizePx[0] = float(width_);
    block.sizePx[1] = float(height_);
    block.opacity = 1;
    block.noTex = 1;
    gpu->draw(GpuProgram::Blit, quadOf(transform), &block, int(sizeof block), {empty_.texture}, true);
}

}  // namespace kvn
