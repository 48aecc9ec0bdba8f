// The transition program over the whole canvas, the fill quads of the fade
// to black, and the transition effects by number. Render thread.
#include "render/frame_renderer.h"
#include "render/shader_blocks.h"
#include "render/transition_effects.h"

#include "model/option_tables.h"

#include <algorithm>

namespace kvn {

int effectIndex(std::string_view name) { return std::max(rowIndex(transitionEffects, name), 0); }

std::string_view effectName(int number)
{
    return transitionEffects[std::size_t(std::clamp(number, 0, int(transitionEffects.size()) - 1))];
}

void FrameRenderer::shaderTransition(Target& target, GpuTex* a, GpuTex* b, int effect, double t)
{
    // Merge morphs parts; where only a shader can draw it, it fades.
    static const int merge = effectIndex("Merge");
    static const int fade = effectIndex("Fade");
    Gpu::beginTargetPass(target, true, {0, 0, 0, 0});
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    const TransitionBlock block{float(t), effect == merge ? fade : effect,
                                float(productionWidth) / float(std::max(productionHeight, 1))};
    const GpuQuad quad = quadOf(pixelTransform(0, 0, productionWidth, productionHeight, -1, -1));
    gpu->draw(GpuProgram::Transition, quad, &block, int(sizeof block),
              {a ? a : empty_.texture, b ? b : empty_.texture}, false);
}

void FrameRenderer::drawFill(const Transform& transform, const std::array<float, 4>& colour)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    BlitBlock block{};
    for (int i = 0; i < 3; ++i)
        block.fill[i] = colour[std::size_t(i)] * colour[3];
    block.fill[3] = colour[3];
    block.tint[0] = block.tint[1] = block.tint[2] = block.tint[3] = 1;
    block.sizePx[0] = float(productionWidth);
    block.sizePx[1] = float(productionHeight);
    block.opacity = 1;
    block.noTex = 1;
    gpu->draw(GpuProgram::Blit, quadOf(transform), &block, int(sizeof block), {empty_.texture}, true);
}

}  // namespace kvn
