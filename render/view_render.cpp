// Views by kind: what renderView draws (at most once a frame) and what
// renderedView finds without drawing. Render thread.
#include "render/frame_renderer.h"

namespace kvn {

GpuTex* FrameRenderer::renderView(const ViewKind& view)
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
            Gpu::makeTarget(target, productionWidth, productionHeight, TextureFormat::Rgba8);
        target.frame = currentFrame_;
        Gpu::beginTargetPass(target, true, {0, 0, 0, 0});
        // A default input with output levels (held to 0..255 by the processing):
        // everything else passes through.
        InputState levels;
        levels.colourAdjust.blackLevel = view.blackLevel;
        levels.colourAdjust.whiteLevel = view.whiteLevel;
        drawProcessed(source, levels, placement(Position{}, productionWidth, productionHeight, true), nullptr,
                      productionWidth, productionHeight, false);
        return target.texture;
    }
    switch (view.kind) {
    case ViewKind::Preview:
        return preview_.texture;
    case ViewKind::Output:
        return output_.texture;
    case ViewKind::Input:
        if (view.number == 1)
            return inputCleanView(view.name);
        if (view.number == 2)
            return inputSourceView(view.name);
        return inputView(view.name, 0);
    case ViewKind::Multiview:
        return view.number == 1 ? multiview2_.texture : multiview1_.texture;
    case ViewKind::MixPreview:
    case ViewKind::MixOutput: {
        auto& targets = view.kind == ViewKind::MixPreview ? mixPreviews_ : mixOutputs_;
        const auto it = targets.find(view.name);
        return it != targets.end() ? it->second.texture : nullptr;
    }
    case ViewKind::OverlaySubset: {
        Target& target = subsetViews_[std::uint32_t(view.number)];
        if (target.texture && target.frame == currentFrame_)
            return target.texture;
        if (!target.texture)
            Gpu::makeTarget(target, productionWidth, productionHeight, TextureFormat::Rgba8);
        target.frame = currentFrame_;
        drawMix(target, mainMix_, std::uint32_t(view.number) & 0xFFFFu);
        return target.texture;
    }
    default:
        return nullptr;
    }
}

GpuTex* FrameRenderer::renderedView(const ViewKind& view)
{
    const auto textureIn = [](const auto& targets, const auto& key) -> GpuTex* {
        const auto it = targets.find(key);
        return it != targets.end() ? it->second.texture : nullptr;
    };
    if (view.wantsLevels())
        return textureIn(levelsViews_, view.text());
    switch (view.kind) {
    case ViewKind::Preview:
        return preview_.texture;
    case ViewKind::Output:
        return output_.texture;
    case ViewKind::Input: {
        if (view.number == 1)
            return textureIn(cleanViews_, view.name);
        if (view.number == 2)
            return textureIn(sourceViews_, view.name);
        if (const auto it = directViews_.find(view.name); it != directViews_.end())
            return it->second;
        if (const auto it = inputViews_.find(view.name); it != inputViews_.end()) {
            if (GpuTex* shown = it->second.delayed ? it->second.delayed : it->second.target.texture)
                return shown;
        }
        return textureIn(mixOutputs_, view.name);
    }
    case ViewKind::Multiview:
        return view.number == 1 ? multiview2_.texture : multiview1_.texture;
    case ViewKind::MixPreview:
        return textureIn(mixPreviews_, view.name);
    case ViewKind::MixOutput:
        return textureIn(mixOutputs_, view.name);
    case ViewKind::OverlaySubset:
        return textureIn(subsetViews_, std::uint32_t(view.number));
    default:
        return nullptr;
    }
}

}  // namespace kvn
