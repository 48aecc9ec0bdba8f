// Inputs as the mixes show them: their view targets drawn once a frame,
// the clean and source variants, frame delays and the fit of a picture on
// the production canvas. Render thread.
#include "render/frame_renderer.h"
#include "model/input_state.h"
#include "sources/video_frame.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr int kMaxDepth = 6;
constexpr int kMaxFrameDelay = int(kMaxInputFrameDelay);

// Whole frames of an input's frame delay: 0 when off or not a number, at most
// the model's bound (a preset or a caller may hold any number).
int frameDelayFrames(double frameDelay)
{
    if (!(frameDelay > 0))
        return 0;
    return frameDelay >= kMaxFrameDelay ? kMaxFrameDelay : int(frameDelay);
}
constexpr std::array<float, 4> kClear = {0, 0, 0, 0};

bool identity(const Position& p)
{
    return p.zoom == 1 && p.zoomX == 1 && p.zoomY == 1 && p.panX == 0 && p.panY == 0 && p.rotate == 0
           && p.rotateX == 0 && p.rotateY == 0 && p.cropX1 == 0 && p.cropY1 == 0 && p.cropX2 == 1 && p.cropY2 == 1;
}

// A Mix input with nothing applied to it shows its mix target as it is.
bool plainMix(const InputState& in)
{
    const bool layered =
        std::any_of(in.layers.begin(), in.layers.end(), [](const LayerState& l) { return l.input.has_value(); });
    const bool effected =
        std::any_of(in.effects.begin(), in.effects.end(), [](const EffectState& e) { return e.enabled; });
    return !layered && !effected && !in.colourKey.enabled && in.colourKey.lumaKey == 0 && !in.colourKey.keyFillInput
           && in.mask.shape == "None" && identity(in.positionMain);
}

const std::string& mixKeyOf(const InputState& in) { return in.virtualOf.empty() ? in.key : in.virtualOf; }

// The input without its main position's zoom and pan.
InputState cleanCopy(const InputState& in)
{
    InputState copy = in;
    copy.positionMain.zoom = copy.positionMain.zoomX = copy.positionMain.zoomY = 1;
    copy.positionMain.panX = copy.positionMain.panY = 0;
    return copy;
}

// The input's source picture as it arrives: nothing of its picture settings applied.
InputState sourceCopy(const InputState& in)
{
    InputState copy = in;
    copy.positionMain = Position{};
    copy.colourCorrection.on = false;
    copy.colourKey = ColourKey{};
    copy.mask = MaskState{};
    copy.effects.clear();
    copy.layers.clear();
    copy.flattenLayers = false;
    copy.colourAdjust.alpha = 255;
    return copy;
}

double aspectOf(PictureAspect aspect, double otherwise)
{
    switch (aspect) {
    case PictureAspect::Normal: return 4.0 / 3.0;
    case PictureAspect::Widescreen: return 16.0 / 9.0;
    case PictureAspect::Source:
    case PictureAspect::Anamorphic: break;
    }
    return otherwise;
}

}  // namespace

std::array<int, 2> FrameRenderer::fitSize(int width, int height, PictureAspect aspect) const
{
    const double canvas = double(productionWidth) / std::max(productionHeight, 1);
    if (aspect == PictureAspect::Anamorphic)
        return {productionWidth, productionHeight};
    const double a = aspectOf(aspect, double(width) / std::max(height, 1));
    const double o = aspectOf(aspect_, canvas);
    if (a > o)
        return {productionWidth, int(std::lround(o * productionHeight / a))};
    return {int(std::lround(productionWidth * a / o)), productionHeight};
}

const FeedSnapshot* FrameRenderer::pictureFor(const std::string& key) const
{
    if (const auto it = renderTimePictures_.find(key); it != renderTimePictures_.end())
        return &it->second;
    if (!frameState_)
        return nullptr;
    const auto it = frameState_->feeds.find(key);
    return it != frameState_->feeds.end() ? &it->second : nullptr;
}

GpuTex* FrameRenderer::inputView(const std::string& key, int depth)
{
    if (key.empty() || !frameState_)
        return nullptr;
    const InputState* in = frameState_->find(key);
    if (!in)
        return nullptr;
    if (in->type == "Output")
        return outputCopy_.texture;
    if (in->type == "Preview")
        return previewCopy_.texture;
    if (in->type == "Mix" && plainMix(*in))
        if (const auto it = mixOutputs_.find(mixKeyOf(*in)); it != mixOutputs_.end() && it->second.texture)
            return it->second.texture;
    if (GpuTex* picture = pictureAsView(*in, in->key)) {
        // Nothing to draw: the mixes take the converted picture itself.
        inputViews_.erase(in->key);
        directViews_[in->key] = picture;
        return picture;
    }
    directViews_.erase(in->key);

    ViewSlot& slot = inputViews_[in->key];
    if (slot.target.texture && slot.target.frame == drawFrame_)
        return slot.delayed ? slot.delayed : slot.target.texture;
    if (drawing_.count(in->key) || depth > kMaxDepth)
        return slot.target.texture;  // a cycle: the picture as it stands, from the frame before

    drawing_.insert(in->key);
    ViewSignature signature = signatureOf(*in, in->key, depth);
    const bool keep = slot.target.texture && signature.valid && signature == slot.kept;
    if (!slot.target.texture)
        Gpu::makeTarget(slot.target, productionWidth, productionHeight, TextureFormat::Rgba8);
    slot.target.frame = drawFrame_;
    if (!keep) {
        drawInput(slot.target, *in, in->key, depth, nullptr);
        slot.kept = std::move(signature);
        ++slot.generation;
    }
    drawing_.erase(in->key);
    const int delay = frameDelayFrames(in->frameDelay);
    slot.delayed = delay > 0 ? frameDelay(in->key, slot.target.texture, delay) : nullptr;
    return slot.delayed ? slot.delayed : slot.target.texture;
}

GpuTex* FrameRenderer::pictureAsView(const InputState& in, const std::string& key)
{
    if (in.type == "Mix" || in.type == "VideoDelay" || frameDelayFrames(in.frameDelay) > 0 || in.flattenLayers
        || in.colourKey.keyFillInput || frameState_->inputViews.count(key) || !identity(in.positionMain))
        return nullptr;
    const auto drawn = [&](const LayerState& l) { return l.enabled && l.input && *l.input != key; };
    if (std::any_of(in.layers.begin(), in.layers.end(), drawn)
        || std::any_of(in.effects.begin(), in.effects.end(), [](const EffectState& e) { return e.enabled; }))
        return nullptr;
    const FeedSnapshot* entry = pictureFor(key);
    if (!entry || !entry->picture || entry->picture->width <= 0 || entry->picture->height <= 0)
        return nullptr;
    const int pw = entry->picture->width;
    const int ph = entry->picture->height;
    if (fitSize(pw, ph, pictureAspectOf(in.aspect)) != std::array{productionWidth, productionHeight})
        return nullptr;
    if (!plainPicture(in, ph, pictureStale(key, entry->counter)))
        return nullptr;
    return uploadPicture(key, *entry, in.colourAdjust.premultiplied);
}

FrameRenderer::ViewSignature FrameRenderer::signatureOf(const InputState& in, const std::string& key, int depth)
{
    ViewSignature s;
    // Drawn from other frames' pictures, or from views that change every frame.
    if (in.type == "Mix" || in.type == "VideoDelay" || frameState_->inputViews.count(key))
        return s;
    const auto showsOther = [&](const std::string& other) {
        if (drawing_.count(other))
            return false;  // a cycle shows an earlier frame
        inputView(other, depth + 1);
        const std::uint64_t stamp = viewStamp(other);
        s.shown.push_back(stamp);
        return stamp != 0;
    };
    if (in.colourKey.keyFillInput) {
        const InputState* fill = frameState_->find(*in.colourKey.keyFillInput);
        if (fill && fill->key != key && !showsOther(fill->key))
            return s;
    }
    for (const LayerState& layer : in.layers)
        if (layer.enabled && layer.input && *layer.input != key) {
            const InputState* shown = frameState_->find(*layer.input);
            if (shown && !showsOther(shown->key))
                return s;
        }
    if (const FeedSnapshot* entry = pictureFor(key); entry && entry->picture) {
        s.picture = entry->picture.get();
        s.counter = entry->counter;
        s.stale = in.deinterlace && pictureStale(key, entry->counter);
    }
    s.input = in;
    s.settings = settingsGeneration_;
    s.valid = true;
    return s;
}

std::uint64_t FrameRenderer::viewStamp(const std::string& key)
{
    const InputState* in = frameState_->find(key);
    if (!in)
        return 1;  // shows nothing, always
    if (directViews_.count(in->key)) {
        const auto it = uploads_.find(in->key);
        // Odd for converted pictures, even for drawn views: the two never meet.
        return it != uploads_.end() ? it->second.conversions * 2 + 3 : 0;
    }
    const auto it = inputViews_.find(in->key);
    if (it == inputViews_.end() || !it->second.kept.valid || it->second.delayed)
        return 0;
    return it->second.generation * 2 + 2;
}

GpuTex* FrameRenderer::drawnCopy(const std::string& key, std::map<std::string, Target>& views,
                              InputState (*copyOf)(const InputState&))
{
    const InputState* in = frameState_ ? frameState_->find(key) : nullptr;
    if (!in)
        return nullptr;
    if (in->type == "Output" || in->type == "Preview")
        return inputView(key, 0);
    Target& target = views[in->key];
    if ((target.texture && target.frame == currentFrame_) || drawing_.count(in->key))
        return target.texture;
    if (!target.texture)
        Gpu::makeTarget(target, productionWidth, productionHeight, TextureFormat::Rgba8);
    target.frame = currentFrame_;
    drawing_.insert(in->key);
    drawInput(target, copyOf(*in), in->key, 1, nullptr);
    drawing_.erase(in->key);
    return target.texture;
}

GpuTex* FrameRenderer::inputCleanView(const std::string& key) { return drawnCopy(key, cleanViews_, cleanCopy); }

GpuTex* FrameRenderer::inputSourceView(const std::string& key) { return drawnCopy(key, sourceViews_, sourceCopy); }

GpuTex* FrameRenderer::inputViewExcluding(const std::string& key, const std::set<std::string>& excluded)
{
    if (excluded.empty()) {
        GpuTex* view = inputView(key, 0);
        return view ? view : empty_.texture;
    }
    const InputState* in = frameState_ ? frameState_->find(key) : nullptr;
    if (!in)
        return empty_.texture;
    if (in->type == "Output" || in->type == "Preview")
        return inputView(key, 0);
    Target& temp = tempTarget();
    if (drawing_.count(in->key)) {
        Gpu::beginTargetPass(temp, true, kClear);
        return temp.texture;
    }
    drawing_.insert(in->key);
    drawInput(temp, *in, in->key, 0, &excluded);
    drawing_.erase(in->key);
    return temp.texture;
}

GpuTex* FrameRenderer::frameDelay(const std::string& key, GpuTex* view, int frames)
{
    FrameDelayRing& ring = frameDelays_[key];
    if (ring.frames != frames) {
        ring = FrameDelayRing{};
        ring.frames = frames;
        ring.targets.resize(std::size_t(frames + 1));
        for (Target& t : ring.targets)
            Gpu::makeTarget(t, productionWidth, productionHeight, TextureFormat::Rgba8);
    }
    const int size = frames + 1;
    Target& slot = ring.targets[std::size_t(ring.write)];
    Gpu::beginTargetPass(slot, true, kClear);
    if (view)
        blit(view, pixelTransform(0, 0, productionWidth, productionHeight, -1, -1), BlitParams{});
    slot.frame = currentFrame_;
    ring.filled = std::min(ring.filled + 1, size);
    GpuTex* oldest = ring.filled < size ? ring.targets.front().texture
                                        : ring.targets[std::size_t((ring.write + 1) % size)].texture;
    ring.write = (ring.write + 1) % size;
    return oldest;
}

}  // namespace kvn
