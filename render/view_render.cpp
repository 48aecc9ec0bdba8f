// Views by kind: what renderView draws (at most once a frame) and what
// renderedView finds without drawing. Render thread.
#include "render/compositor.h"
#include "render/shader_blocks.h"

#include <algorithm>

namespace kvn {

namespace {

// The process program's parameters for a production-sized picture of an
// input at its defaults, with output levels: everything else passes through.
ProcessBlock levelsBlock(int width, int height, int black, int white)
{
    ProcessBlock b{};
    for (int i = 0; i < 4; ++i)
        b.gain[i] = 1;
    b.keyColourTol[1] = 1;  // the default key colour "#00FF00"
    b.keyColourTol[3] = 0.4f;
    b.keyRGBSoft[3] = 0.03f;
    for (int row = 0; row < 3; ++row)
        b.match[row][row] = 1;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 33; ++i) {
            const int at = c * 33 + i;
            b.curve[at / 4][at % 4] = float(i) / 32.0f;
        }
    b.stretch[1] = 1;
    b.texel[0] = 1.0f / float(std::max(width, 1));
    b.texel[1] = 1.0f / float(std::max(height, 1));
    b.alpha = 1;
    b.spill = 0.3f;
    b.srcPremult = 1;
    b.maskCX = b.maskCY = 0.5f;
    b.maskW = b.maskH = 1;
    b.maskRadius = 0.1f;
    b.maskAspect = float(width) / float(std::max(height, 1));
    b.maskPx = 1.0f / float(std::max(height, 1));
    const int lo = std::clamp(black, 0, 254);
    b.levels[0] = float(lo) / 255.0f;
    b.levels[1] = float(std::clamp(white, lo + 1, 255)) / 255.0f;
    return b;
}

}  // namespace

GpuTex* Compositor::renderView(const ViewKind& view)
{
    if (view.wantsLevels()) {
        ViewKind plain = view;
        plain.blackLevel = 0;
        plain.whiteLevel = 255;
        GpuTex* source = renderView(plain);
        if (!source)
            return nullptr;
        Target& target = levelsViews_[view.text()];
        if (target.texture && target.frame == currentFrame_)
            return target.texture;
        if (!target.texture)
            Gpu::makeTarget(target, productionWidth, productionHeight, TexRgba8);
        target.frame = currentFrame_;
        Gpu::beginTargetPass(target, true, {0, 0, 0, 0});
        const ProcessBlock block = levelsBlock(productionWidth, productionHeight, view.blackLevel, view.whiteLevel);
        if (Gpu* gpu = Gpu::instance())
            gpu->draw(ProgProcess, quadOf(pixelTransform(0, 0, productionWidth, productionHeight, -1, -1)), &block,
                      int(sizeof block), {source, source}, true);
        return target.texture;
    }
    switch (view.kind) {
    case ViewPreview:
        return preview_.texture;
    case ViewOutput:
        return output_.texture;
    case ViewInput:
        if (view.number == 1)
            return inputCleanView(view.name);
        if (view.number == 2)
            return inputSourceView(view.name);
        return inputView(view.name, 0);
    case ViewMultiview:
        return view.number == 1 ? multiview2_.texture : multiview1_.texture;
    case ViewMixPreview:
    case ViewMixOutput: {
        auto& targets = view.kind == ViewMixPreview ? mixPreviews_ : mixOutputs_;
        const auto it = targets.find(view.name);
        return it != targets.end() ? it->second.texture : nullptr;
    }
    case ViewOverlaySubset: {
        Target& target = subsetViews_[std::uint32_t(view.number)];
        if (target.texture && target.frame == currentFrame_)
            return target.texture;
        if (!target.texture)
            Gpu::makeTarget(target, productionWidth, productionHeight, TexRgba8);
        target.frame = currentFrame_;
        drawMix(target, mainMix_, std::uint32_t(view.number) & 0xFFFFu);
        return target.texture;
    }
    default:
        return nullptr;
    }
}

GpuTex* Compositor::renderedView(const ViewKind& view)
{
    const auto textureIn = [](const auto& targets, const auto& key) -> GpuTex* {
        const auto it = targets.find(key);
        return it != targets.end() ? it->second.texture : nullptr;
    };
    if (view.wantsLevels())
        return textureIn(levelsViews_, view.text());
    switch (view.kind) {
    case ViewPreview:
        return preview_.texture;
    case ViewOutput:
        return output_.texture;
    case ViewInput: {
        if (view.number == 1)
            return textureIn(cleanViews_, view.name);
        if (view.number == 2)
            return textureIn(sourceViews_, view.name);
        if (const auto it = inputViews_.find(view.name); it != inputViews_.end()) {
            if (GpuTex* shown = it->second.delayed ? it->second.delayed : it->second.target.texture)
                return shown;
        }
        return textureIn(mixOutputs_, view.name);
    }
    case ViewMultiview:
        return view.number == 1 ? multiview2_.texture : multiview1_.texture;
    case ViewMixPreview:
        return textureIn(mixPreviews_, view.name);
    case ViewMixOutput:
        return textureIn(mixOutputs_, view.name);
    case ViewOverlaySubset:
        return textureIn(subsetViews_, std::uint32_t(view.number));
    default:
        return nullptr;
    }
}

}  // namespace kvn
