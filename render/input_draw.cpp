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
constexpr std::array<float, 4> kMixBlack = {0, 0, 0, 1};

float radiansOf(double degrees) { return float(degrees * std::numbers::pi / 180.0); }

bool drawnLayer(const LayerState& layer, const std::string& key)
{
    return layer.enabled && layer.input && *layer.input != key;
}

}  // namespace

FrameRenderer::InputParts FrameRenderer::partsOf(const InputState& input, const std::string& key, int depth)
{
    InputParts parts;
    // 1. The base picture and its own size.
    if (input.type == "Mix") {
        const auto it = mixOutputs_.find(input.virtualOf.empty() ? key : input.virtualOf);
        parts.base = it != mixOutputs_.end() ? it->second.texture : nullptr;
    } else if (input.type == "VideoDelay") {
        parts.base = videoDelay(input, key).texture;
    } else if (const FeedSnapshot* entry = pictureFor(key); entry && entry->picture) {
        parts.base = uploadPicture(key, *entry, input.colourAdjust.premultiplied);
        parts.productionSized = false;
        parts.stale = pictureStale(key, entry->counter);
    }
    parts.pw = parts.base ? parts.base->width : productionWidth;
    parts.ph = parts.base ? parts.base->height : productionHeight;

    // 2. The engine view it shows beneath itself.
    if (const auto it = frameState_->inputViews.find(key); it != frameState_->inputViews.end()) {
        const ViewKind& view = it->second;
        if (view.kind == ViewKind::Preview)
            parts.underlay = previewCopy_.texture;
        else if (view.kind == ViewKind::Output || view.kind == ViewKind::OverlaySubset)
            parts.underlay = outputCopy_.texture;
        else if (view.kind == ViewKind::Input)
            parts.underlay = view.name != key ? inputView(view.name, depth + 1) : nullptr;
        else
            parts.underlay = renderedView(view);
    }

    // 3. The key fill: another input's luminance as alpha.
    if (input.colourKey.keyFillInput) {
        const InputState* fill = frameState_->find(*input.colourKey.keyFillInput);
        if (fill && fill->key != key)
            parts.keyFill = inputView(fill->key, depth + 1);
    }

    parts.flatten = input.flattenLayers && std::any_of(input.layers.begin(), input.layers.end(),
                                                       [&](const LayerState& l) { return drawnLayer(l, key); });
    parts.size = parts.productionSized ? std::array{productionWidth, productionHeight}
                                       : fitSize(parts.pw, parts.ph, pictureAspectOf(input.aspect));
    return parts;
}

void FrameRenderer::drawInput(Target& target, const InputState& input, const std::string& key, int depth,
                           const std::set<std::string>* excluded)
{
    const InputParts parts = partsOf(input, key, depth);
    const auto [w, h] = parts.size;
    const Transform whole = pixelTransform(0, 0, productionWidth, productionHeight, -1, -1);

    if (!parts.flatten) {
        Gpu::beginTargetPass(target, true, kInputClear);
        if (parts.underlay)
            blit(parts.underlay, whole, BlitParams{});
        if (parts.base) {
            drawProcessed(parts.base, input, placement(input.positionMain, w, h, true), parts.keyFill, parts.pw,
                          parts.ph, parts.stale);
            applyEffects(target, input);
        }
        drawLayers(target, input, depth, excluded);
        return;
    }

    // Flattened: picture and layers are composed first, then processed and
    // placed together.
    Target& flat = tempTarget();
    Gpu::beginTargetPass(flat, true, kInputClear);
    if (parts.underlay)
        blit(parts.underlay, whole, BlitParams{});
    if (parts.base) {
        const Placement fitted = placement(Position{}, w, h, true);
        blit(parts.base, fitted.transform, blitAt(fitted));
    }
    drawLayers(flat, input, depth, excluded);
    Gpu::beginTargetPass(target, true, kInputClear);
    drawProcessed(flat.texture, input, placement(input.positionMain, productionWidth, productionHeight, true),
                  parts.keyFill, productionWidth, productionHeight, false);
    applyEffects(target, input);
}

bool FrameRenderer::drawnInPlace(Target& target, const std::string& key)
{
    if (!programmeInPlace_)
        return false;
    const InputState* in = frameState_ ? frameState_->find(key) : nullptr;
    // Only a picture with its layers: anything drawn over the whole view
    // (effects, an engine view beneath, a flattened or delayed view) needs the view.
    if (!in || in->type == "Output" || in->type == "Preview" || in->type == "Mix" || in->type == "VideoDelay"
        || in->flattenLayers || in->frameDelay > 0 || frameState_->inputViews.count(in->key) || drawing_.count(in->key)
        || std::any_of(in->effects.begin(), in->effects.end(), [](const EffectState& e) { return e.enabled; }))
        return false;
    if (pictureAsView(*in, in->key))
        return false;  // the mix samples the picture itself
    const auto it = inputViews_.find(in->key);
    if (it != inputViews_.end() && it->second.target.texture) {
        if (it->second.target.frame == drawFrame_)
            return false;  // drawn this frame already
        drawing_.insert(in->key);
        const ViewSignature signature = signatureOf(*in, in->key, 0);
        drawing_.erase(in->key);
        if (signature.valid && signature == it->second.kept)
            return false;  // the kept view is one blit
    }
    drawing_.insert(in->key);
    const InputParts parts = partsOf(*in, in->key, 0);
    for (const LayerState& layer : in->layers)
        if (drawnLayer(layer, in->key))
            inputView(*layer.input, 1);  // drawn before the mix's pass opens
    Gpu::beginTargetPass(target, true, kMixBlack);
    if (parts.base)
        drawProcessed(parts.base, *in, placement(in->positionMain, parts.size[0], parts.size[1], true), parts.keyFill,
                      parts.pw, parts.ph, parts.stale);
    drawLayers(target, *in, 0, nullptr);
    drawing_.erase(in->key);
    return true;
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
