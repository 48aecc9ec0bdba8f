// The transition program over the whole canvas, and the transition effects
// by number. Render thread.
#include "render/canvas.h"
#include "render/mixes.h"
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

void Mixes::shaderTransition(CompositorTarget& target, GpuTex* a, GpuTex* b, int effect, double t)
{
    Gpu::beginTargetPass(target, true, {0, 0, 0, 0});
    drawTransition(a, b, effect, t, false);
}

void Mixes::transitionOnBlack(CompositorTarget& target, GpuTex* a, GpuTex* b, int effect, double t)
{
    // Blended over the black as the transition's own picture would be.
    Gpu::beginTargetPass(target, true, {0, 0, 0, 1});
    drawTransition(a, b, effect, t, true);
}

void Mixes::drawTransition(GpuTex* a, GpuTex* b, int effect, double t, bool blend)
{
    // Merge morphs parts; where only a shader can draw it, it fades.
    static const int merge = effectIndex("Merge");
    static const int fade = effectIndex("Fade");
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    const TransitionBlock block{float(t), effect == merge ? fade : effect,
                                float(canvas_.width()) / float(std::max(canvas_.height(), 1))};
    const GpuQuad quad = quadOf(canvas_.whole());
    gpu->draw(GpuProgram::Transition, quad, &block, int(sizeof block),
              {a ? a : canvas_.empty(), b ? b : canvas_.empty()}, blend);
}

}  // namespace kvn
