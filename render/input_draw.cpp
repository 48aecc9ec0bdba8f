// One input drawn into its view: the engine view beneath it, its picture
// through its processing at its main position, its effects and its layers
// (or, when it flattens its layers, the picture and layers processed as
// one). Render thread.
#include "render/frame_renderer.h"

#include <algorithm>
#include <numbers>

namespace kvn {

namespace {

constexpr std::array<float, 4> kInputClear = {0, 0, 0, 0};

float radiansOf(double degrees) { return float(degrees * std::numbers::pi / 180.0); }

bool drawnLayer(const LayerState& layer, const std::string& key)
{
    return layer.enabled && layer.input && *layer.input != key;
}

}  // namespace

void FrameRenderer::drawInput(Target& target, const InputState& input, const std::string& key, int depth,
                           const std::set<std::string>* excluded)
{
    // 1. The base picture and its own size.
    GpuTex* base = nullptr;
    bool productionSized = true;
    bool stale = false;
    if (input.type == "Mix") {
        const auto it = mixOutputs_.find(input.virtualOf.empty() ? key : input.virtualOf);
        base = it != mixOutputs_.end() ? it->second.texture : nullptr;
    } else if (input.type == "VideoDelay") {
        base = videoDelay(input, key).texture;
    } else if (const FeedSnapshot* entry = pictureFor(key); entry && entry->picture) {
        base = uploadPicture(key, *entry, input.colourAdjust.premultiplied);
        productionSized = false;
        stale = pictureStale(key, entry->counter);
    }
    const int pw = base ? base->width : productionWidth;
    const int ph = base ? base->height : productionHeight;

    // 2. The engine view it shows beneath itself.
    GpuTex* underlay = nullptr;
    if (const auto it = frameState_->inputViews.find(key); it != frameState_->inputViews.end()) {
        const ViewKind& view = it->second;
        if (view.kind == ViewKind::Preview)
            underlay = previewCopy_.texture;
        else if (view.kind == ViewKind::Output || view.kind == ViewKind::OverlaySubset)
            underlay = outputCopy_.texture;
        else if (view.kind == ViewKind::Input)
            underlay = view.name != key ? inputView(view.name, depth + 1) : nullptr;
        else
            underlay = renderedView(view);
    }

    // 3. The key fill: another input's luminance as alpha.
    GpuTex* keyFill = nullptr;
    if (input.colourKey.keyFillInput) {
        const InputState* fill = frameState_->find(*input.colourKey.keyFillInput);
        if (fill && fill->key != key)
            keyFill = inputView(fill->key, depth + 1);
    }

    const bool flatten = input.flattenLayers && std::any_of(input.layers.begin(), input.layers.end(),
                                                            [&](const LayerState& l) { return drawnLayer(l, key); });
    const auto [w, h] = productionSized ? std::array{productionWidth, productionHeight}
                                        : fitSize(pw, ph, pictureAspectOf(input.aspect));
    const Transform whole = pixelTransform(0, 0, productionWidth, productionHeight, -1, -1);

    if (!flatten) {
        Gpu::beginTargetPass(target, true, kInputClear);
        if (underlay)
            blit(underlay, whole, BlitParams{});
        if (base) {
            drawProcessed(base, input, placement(input.positionMain, w, h, true), keyFill, pw, ph, stale);
            applyEffects(target, input);
        }
        drawLayers(target, input, depth, excluded);
        return;
    }

    // Flattened: picture and layers are composed first, then processed and
    // placed together.
    Target& flat = tempTarget();
    Gpu::beginTargetPass(flat, true, kInputClear);
    if (underlay)
        blit(underlay, whole, BlitParams{});
    if (base) {
        const Placement fitted = placement(Position{}, w, h, true);
        blit(base, fitted.transform, blitAt(fitted));
    }
    drawLayers(flat, input, depth, excluded);
    Gpu::beginTargetPass(target, true, kInputClear);
    drawProcessed(flat.texture, input, placement(input.positionMain, productionWidth, productionHeight, true), keyFill,
                  productionWidth, productionHeight, false);
    applyEffects(target, input);
}

void FrameRenderer::drawLayers(Target& target, const InputState& input, int depth,
                               const std::set<std::string>* excluded)
{
    for (const LayerState& layer : input.layers) {
        if (!drawnLayer(layer, input.key) || (excluded && excluded->count(*layer.input)))
            continue;
        GpuTex* view = inputView(*layer.input, depth + 1);
        if (!view)
            continue;
        const Placement at = placement(layer.position, productionWidth, productionHeight, layer.cropping);
        BlitParams params = blitAt(at);
        params.border = float(layer.border.thickness);
        params.borderColour = layer.border.colour;
        params.radius = float(layer.border.radius);
        params.rotX = radiansOf(layer.position.rotateX);
        params.rotY = radiansOf(layer.position.rotateY);
        Gpu::beginTargetPass(target, false, kInputClear);
        blit(view, at.transform, params);
    }
}

void FrameRenderer::applyEffects(Target& target, const InputState& input)
{
    for (const EffectState& effect : input.effects)
        if (effect.enabled)
            applyEffect(target, effect.type, effect.strength, effect.file.value_or(std::string()), &effect.crop);
}

}  // namespace kvn
