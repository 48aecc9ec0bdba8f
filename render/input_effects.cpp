// The picture effects of an input, applied to its view target: Gaussian
// blur, 3D LUT and alpha mask, each over the whole picture or put back only
// inside its area. Temporaries come from the frame's pool. Render thread.
#include "render/input_effects.h"

#include "render/canvas.h"
#include "render/shader_blocks.h"

#include "model/input_state.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Rewrites an input's drawn picture with its enabled effects one after another, each working on
// what the one before left in the target. A pass must not sample the texture it draws into, so the
// work goes through temporaries of the canvas and ends in the target again. Blur takes one pass
// across and one down; a LUT or mask takes one pass and a copy back. An effect limited to an area
// is computed over the whole picture by a recursive call, then only its rectangle is laid over the
// saved picture.
constexpr std::array<float, 4> kEffectClear = {0, 0, 0, 0};

// Only an area that is a valid part of the picture limits the effect.
bool partialArea(const EffectCrop* area)
{
    if (!area)
        return false;
    // Edges within a thousandth of the border count as the border, so 0.0005 to 0.9995 is the
    // whole picture. An empty or reversed area gives false too, and the effect then covers
    // everything.
    const bool part = area->x1 > 0.001 || area->y1 > 0.001 || area->x2 < 0.999 || area->y2 < 0.999;
    return part && area->x1 < area->x2 && area->y1 < area->y2;
}

}  // namespace

void InputEffects::apply(CompositorTarget& target, const InputState& input)
{
    for (const EffectState& effect : input.effects)
        if (effect.enabled)
            apply(target, effect.type, effect.strength, effect.file.value_or(std::string()), &effect.crop);
}

void InputEffects::apply(CompositorTarget& target, const std::string& type, double strength, const std::string& file,
                         const EffectCrop* area)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || !target.texture)
        return;
    const bool blur = type == "GaussianBlur";
    const bool lut = type == "LUT";
    const bool mask = type == "AlphaMask";
    if (!blur && !lut && !mask)
        return;
    // The file first: an effect without a usable one does nothing, area or not.
    std::int32_t lutSize = 0;
    GpuTex* table = nullptr;
    GpuTex* image = nullptr;
    if (lut || mask) {
        if (file.empty())
            return;
        table = lut ? lutTexture(file, lutSize) : nullptr;
        image = mask ? maskTexture(file) : nullptr;
        if (!table && !image)
            return;
    }
    const int w = target.width;
    const int h = target.height;
    const Transform whole = canvas_.pixelTransform(0, 0, w, h, w, h);

    if (partialArea(area)) {
        CompositorTarget& before = canvas_.temp();
        Gpu::beginTargetPass(before, true, kEffectClear);
        canvas_.blit(target.texture, whole, BlitParams{});
        // No area is passed, so the recursion ends after this one level.
        apply(target, type, strength, file, nullptr);
        CompositorTarget& after = canvas_.temp();
        Gpu::beginTargetPass(after, true, kEffectClear);
        canvas_.blit(target.texture, whole, BlitParams{});
        Gpu::beginTargetPass(target, true, kEffectClear);
        canvas_.blit(before.texture, whole, BlitParams{});
        // The area's y runs against the rectangle's: with h = 1080, y1 = 0.25 and y2 = 0.5 give a
        // start of 540 and a height of 270.
        const GpuRect inside{int(std::lround(w * area->x1)), int(std::lround(h * (1 - area->y2))),
                             int(std::lround(w * (area->x2 - area->x1))), int(std::lround(h * (area->y2 - area->y1)))};
        canvas_.blit(after.texture, whole, BlitParams{}, inside);
        return;
    }

    CompositorTarget& temp = canvas_.temp();
    const GpuQuad quad = quadOf(whole);
    if (blur) {
        // A strength of 0.25 gives a radius of 16; the floor of 0.5 keeps it above zero at
        // strength 0.
        const float radius = float(std::max(strength * 64, 0.5));
        const BlurBlock across{{1.0f / float(w), 0}, radius};
        Gpu::beginTargetPass(temp, true, kEffectClear);
        gpu->draw(GpuProgram::Blur, quad, &across, int(sizeof across), {target.texture}, false);
        const BlurBlock down{{0, 1.0f / float(h)}, radius};
        Gpu::beginTargetPass(target, true, kEffectClear);
        gpu->draw(GpuProgram::Blur, quad, &down, int(sizeof down), {temp.texture}, false);
        return;
    }
    const LutBlock block{float(lutSize > 0 ? lutSize : 2), float(strength), mask ? 1 : 0};
    Gpu::beginTargetPass(temp, true, kEffectClear);
    // The call passes three textures whichever effect runs, so the empty one fills the place of
    // the table or image not in use.
    gpu->draw(GpuProgram::Lut, quad, &block, int(sizeof block),
              {target.texture, table ? table : canvas_.empty(), image ? image : canvas_.empty()}, false);
    Gpu::beginTargetPass(target, true, kEffectClear);
    canvas_.blit(temp.texture, whole, BlitParams{});
}

}  // namespace kvn
