// One input drawn into its view: the engine view beneath it, its picture
// through its processing at its main position, its effects and its layers
// (or, when it flattens its layers, the picture and layers processed as
// one); and a mix's programme drawn straight into the mix. Render thread.
#include "render/input_views_impl.h"

#include "model/input_kinds.h"
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/frame_targets.h"
#include "render/input_effects.h"
#include "render/input_pictures.h"

#include <algorithm>
#include <cmath>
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

DrawnSize InputViews::Impl::drawnSize(const InputState& input, const Parts& parts, const Target& target) const
{
    const Position& p = input.positionMain;
    // Processing that reads neighbouring pixels takes them at the picture's
    // own spacing; a tilt brings part of the picture nearer.
    if (input.deinterlace || input.sharpen || p.rotateX != 0 || p.rotateY != 0)
        return kPictureSize;
    // Flattened, the picture is drawn at its fit into a canvas-sized picture.
    if (parts.flatten)
        return {double(parts.size[0]), double(parts.size[1])};
    const double scaleX = target.width > 0 ? double(target.width) / canvas.width() : 1.0;
    const double scaleY = target.height > 0 ? double(target.height) / canvas.height() : 1.0;
    return {parts.size[0] * std::abs(p.zoom * p.zoomX) * scaleX, parts.size[1] * std::abs(p.zoom * p.zoomY) * scaleY};
}

InputViews::Impl::Parts InputViews::Impl::partsOf(const InputState& input, const std::string& key, int depth,
                                                  const Target& target)
{
    Parts parts;
    parts.flatten = input.flattenLayers && std::any_of(input.layers.begin(), input.layers.end(),
                                                       [&](const LayerState& l) { return drawnLayer(l, key); });
    // 1. The base picture and its own size; a source's picture converted at
    // the size it is drawn at into the target.
    const PictureOrigin origin = frame.origin(input);
    if (origin == PictureOrigin::Mix) {
        parts.base = targets.mixOutputTexture(input.virtualOf.empty() ? key : input.virtualOf);
    } else if (origin == PictureOrigin::VideoDelay) {
        parts.base = videoDelay(input, key);
    } else if (const FeedSnapshot* entry = frame.pictureFor(key);
               entry && entry->picture && entry->picture->width > 0 && entry->picture->height > 0) {
        parts.pw = entry->picture->width;
        parts.ph = entry->picture->height;
        parts.size = fitSize(parts.pw, parts.ph, pictureAspectOf(input.aspect));
        parts.base = pictures.upload(key, *entry, input.colourAdjust.premultiplied, drawnSize(input, parts, target));
        parts.productionSized = !parts.base;
        parts.stale = pictureStale(key, entry->counter);
    }
    if (parts.productionSized) {
        parts.pw = parts.base ? parts.base->width : canvas.width();
        parts.ph = parts.base ? parts.base->height : canvas.height();
        parts.size = {canvas.width(), canvas.height()};
    }

    // 2. The engine view it shows beneath itself.
    if (const auto it = frame.state()->inputViews.find(key); it != frame.state()->inputViews.end()) {
        const ViewKind& shown = it->second;
        if (shown.kind == ViewKind::Preview)
            parts.underlay = targets.previewCopy();
        else if (shown.kind == ViewKind::Output || shown.kind == ViewKind::OverlaySubset)
            parts.underlay = targets.outputCopy();
        else if (shown.kind == ViewKind::Input)
            parts.underlay = shown.name != key ? view(shown.name, depth + 1) : nullptr;
        else
            parts.underlay = targets.rendered(shown);
    }

    // 3. The key fill: another input's luminance as alpha.
    if (input.colourKey.keyFillInput) {
        const InputState* fill = frame.find(*input.colourKey.keyFillInput);
        if (fill && fill->key != key)
            parts.keyFill = view(fill->key, depth + 1);
    }

    return parts;
}

void InputViews::Impl::drawInput(Target& target, const InputState& input, const std::string& key, int depth,
                                 const std::set<std::string>* excluded)
{
    const Parts parts = partsOf(input, key, depth, target);
    const auto [w, h] = parts.size;

    if (!parts.flatten) {
        Gpu::beginTargetPass(target, true, kInputClear);
        if (parts.underlay)
            canvas.blit(parts.underlay, canvas.whole(), BlitParams{});
        if (parts.base) {
            pictures.drawProcessed(parts.base, input, canvas.placement(input.positionMain, w, h, true), parts.keyFill,
                                   parts.pw, parts.ph, parts.stale);
            effects.apply(target, input);
        }
        drawLayers(target, input, depth, excluded);
        return;
    }

    // Flattened: picture and layers are composed first, then processed and
    // placed together.
    Target& flat = canvas.temp();
    Gpu::beginTargetPass(flat, true, kInputClear);
    if (parts.underlay)
        canvas.blit(parts.underlay, canvas.whole(), BlitParams{});
    if (parts.base) {
        const Placement fitted = canvas.placement(Position{}, w, h, true);
        canvas.blit(parts.base, fitted.transform, blitAt(fitted));
    }
    drawLayers(flat, input, depth, excluded);
    Gpu::beginTargetPass(target, true, kInputClear);
    pictures.drawProcessed(flat.texture, input,
                           canvas.placement(input.positionMain, canvas.width(), canvas.height(), true), parts.keyFill,
                           canvas.width(), canvas.height(), false);
    effects.apply(target, input);
}

bool InputViews::Impl::drawableInPlace(const InputState& in)
{
    // Only a picture with its layers: anything drawn over the whole view
    // (effects, an engine view beneath, a flattened or delayed view) needs the view.
    return frame.origin(in) == PictureOrigin::Source && !in.flattenLayers && !(in.frameDelay > 0)
           && !frame.state()->inputViews.count(in.key) && !drawing.count(in.key)
           && std::none_of(in.effects.begin(), in.effects.end(), [](const EffectState& e) { return e.enabled; });
}

bool InputViews::Impl::drawInPlace(Target& target, const std::string& key)
{
    const InputState* in = frame.find(key);
    if (!in || !drawableInPlace(*in))
        return false;
    if (pictureAsView(*in, in->key))
        return false;  // the mix samples the picture itself
    const auto it = views.find(in->key);
    if (it != views.end() && it->second.target.texture) {
        if (it->second.target.frame == frame.drawing())
            return false;  // drawn this frame already
        drawing.insert(in->key);
        const Signature signature = signatureOf(*in, in->key, 0);
        drawing.erase(in->key);
        if (signature.valid && signature == it->second.kept)
            return false;  // the kept view is one blit
    }
    drawing.insert(in->key);
    const Parts parts = partsOf(*in, in->key, 0, target);
    for (const LayerState& layer : in->layers)
        if (drawnLayer(layer, in->key))
            view(*layer.input, 1);  // drawn before the mix's pass opens
    Gpu::beginTargetPass(target, true, kMixBlack);
    if (parts.base)
        pictures.drawProcessed(parts.base, *in, canvas.placement(in->positionMain, parts.size[0], parts.size[1], true),
                               parts.keyFill, parts.pw, parts.ph, parts.stale);
    drawLayers(target, *in, 0, nullptr);
    drawing.erase(in->key);
    return true;
}

// An overlay covers a part of the canvas: blending its whole view would
// touch every pixel, its picture and layers only their own. Layers drawn one
// by one over the mix equal their view drawn over it only at full opacity.
bool InputViews::Impl::drawOverInPlace(Target& target, const std::string& key, float opacity)
{
    const InputState* in = frame.find(key);
    if (!in || !drawableInPlace(*in) || pictureAsView(*in, in->key))
        return false;
    const bool layered =
        std::any_of(in->layers.begin(), in->layers.end(), [&](const LayerState& l) { return drawnLayer(l, in->key); });
    if (layered && opacity < 1.0f)
        return false;
    drawing.insert(in->key);
    const Parts parts = partsOf(*in, in->key, 0, target);
    for (const LayerState& layer : in->layers)
        if (drawnLayer(layer, in->key))
            view(*layer.input, 1);  // drawn before the mix's pass opens again
    Gpu::beginTargetPass(target, false, kInputClear);
    if (parts.base)
        pictures.drawProcessed(parts.base, *in, canvas.placement(in->positionMain, parts.size[0], parts.size[1], true),
                               parts.keyFill, parts.pw, parts.ph, parts.stale, opacity);
    drawLayers(target, *in, 0, nullptr);
    drawing.erase(in->key);
    return true;
}

bool InputViews::Impl::drawInto(Target& target, const std::string& key)
{
    const InputState* in = frame.find(key);
    if (!in || !drawableInPlace(*in))
        return false;
    if (const auto it = views.find(in->key); it != views.end() && it->second.target.texture
                                              && it->second.target.frame == frame.drawing())
        return false;  // drawn at the production size this frame: scaled, it is the same
    // An input shown as its converted picture is drawn too: its picture
    // converted at the target's size, unless a larger drawing of it this
    // frame converted it already.
    drawing.insert(in->key);
    drawInput(target, *in, in->key, 0, nullptr);
    drawing.erase(in->key);
    return true;
}

void InputViews::Impl::drawLayers(Target& target, const InputState& input, int depth,
                                  const std::set<std::string>* excluded)
{
    for (const LayerState& layer : input.layers) {
        if (!drawnLayer(layer, input.key) || (excluded && excluded->count(*layer.input)))
            continue;
        GpuTex* shown = view(*layer.input, depth + 1);
        if (!shown)
            continue;
        const Placement at = canvas.placement(layer.position, canvas.width(), canvas.height(), layer.cropping);
        BlitParams params = blitAt(at);
        params.border = float(layer.border.thickness);
        params.borderColour = layer.border.colour;
        params.radius = float(layer.border.radius);
        params.rotX = radiansOf(layer.position.rotateX);
        params.rotY = radiansOf(layer.position.rotateY);
        Gpu::beginTargetPass(target, false, kInputClear);
        canvas.blit(shown, at.transform, params);
    }
}

}  // namespace kvn
