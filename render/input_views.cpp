// Inputs as the mixes show them: their view targets drawn once a frame and
// kept while what they were drawn from is unchanged, the clean and source
// variants, frame delays and the fit of a picture on the production canvas.
// Render thread.
#include "render/input_views_impl.h"

#include "model/input_kinds.h"
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/frame_targets.h"
#include "render/input_effects.h"
#include "render/input_pictures.h"
#include "sources/video_frame.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Finds or draws the texture that stands for an input in the current frame. A request first tries
// pictures that need no drawing: the output or preview copy, an untouched mix, or the converted
// source picture itself. Otherwise the input has a slot whose target is redrawn only when its
// signature, a record of what it was drawn from, differs from the one kept. Signatures hold stamps
// of the other inputs shown, so a change deep in a chain of layers reaches the views above it. The
// set of keys being drawn breaks cycles and must hold a key before its signature or drawing is
// begun. Frame delays come last, as rings of past views.
constexpr int kMaxDepth = 6;
constexpr int kMaxFrameDelay = int(kMaxInputFrameDelay);
constexpr std::array<float, 4> kClear = {0, 0, 0, 0};

// Whole frames of an input's frame delay: 0 when off or not a number, at most
// the model's bound (a preset or a caller may hold any number).
int frameDelayFrames(double frameDelay)
{
    // Written as a negation so that NaN is caught too. The bound is tested before the cast because
    // converting a double too large for int is undefined; 2.9 frames become 2.
    if (!(frameDelay > 0))
        return 0;
    return frameDelay >= kMaxFrameDelay ? kMaxFrameDelay : int(frameDelay);
}

bool identity(const Position& p)
{
    // The comparison is exact: a zoom of 1.0001 already sends the input through drawing. A crop is
    // neutral at 0 to 1, not at all zeros.
    return p.zoom == 1 && p.zoomX == 1 && p.zoomY == 1 && p.panX == 0 && p.panY == 0 && p.rotate == 0
           && p.rotateX == 0 && p.rotateY == 0 && p.cropX1 == 0 && p.cropY1 == 0 && p.cropX2 == 1 && p.cropY2 == 1;
}

// A Mix input with nothing applied to it shows its mix target as it is.
bool plainMix(const InputState& in)
{
    // A layer counts here as soon as it names an input, switched on or not, which is stricter than
    // the test in plainPicture.
    const bool layered =
        std::any_of(in.layers.begin(), in.layers.end(), [](const LayerState& l) { return l.input.has_value(); });
    const bool effected =
        std::any_of(in.effects.begin(), in.effects.end(), [](const EffectState& e) { return e.enabled; });
    return !layered && !effected && !in.colourKey.enabled && in.colourKey.lumaKey == 0 && !in.colourKey.keyFillInput
           && in.mask.shape == "None" && identity(in.positionMain);
}

const std::string& mixKeyOf(const InputState& in) { return in.virtualOf.empty() ? in.key : in.virtualOf; }

// The copies of the output and preview are drawn from the frame before, not from other inputs.
bool programmeCopy(PictureOrigin origin)
{
    return origin == PictureOrigin::Programme || origin == PictureOrigin::Preview;
}

// The input without its main position's zoom and pan.
InputState cleanCopy(const InputState& in)
{
    // Rotation and crop stay, as do layers, effects and keys; the copy is drawn in place of the
    // state, which is left untouched.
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
    // A faded input still has a source picture, so its alpha goes back to full.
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
    // Reached by the aspects without a ratio of their own; the caller's fallback, usually the
    // measured width over height, decides.
    return otherwise;
}

}  // namespace

InputViews::InputViews(const FrameContext& frame, Canvas& canvas, InputPictures& pictures, InputEffects& effects,
                       FrameTargets& targets)
    : impl_(std::make_unique<Impl>(frame, canvas, pictures, effects, targets))
{
}

InputViews::~InputViews() = default;

InputViews::Impl::Impl(const FrameContext& frame, Canvas& canvas, InputPictures& pictures, InputEffects& effects,
                       FrameTargets& targets)
    : frame(frame), canvas(canvas), pictures(pictures), effects(effects), targets(targets)
{
}

GpuTex* InputViews::view(const std::string& key, int depth) { return impl_->view(key, depth, kPictureSize); }

GpuTex* InputViews::viewAt(const std::string& key, DrawnSize drawn) { return impl_->view(key, 0, drawn); }

GpuTex* InputViews::cleanView(const std::string& key) { return impl_->drawnCopy(key, impl_->cleanViews, cleanCopy); }

GpuTex* InputViews::sourceView(const std::string& key)
{
    return impl_->drawnCopy(key, impl_->sourceViews, sourceCopy);
}

GpuTex* InputViews::viewExcluding(const std::string& key, const std::set<std::string>& excluded)
{
    return impl_->viewExcluding(key, excluded);
}

const VideoFrame* InputViews::pictureAsIs(const std::string& key)
{
    // plainPicture reads the frame's state unchecked, so a frame without one has to stop here. The
    // pointer returned gives the caller no ownership of the picture.
    if (key.empty() || !impl_->frame.state())
        return nullptr;
    const InputState* in = impl_->frame.find(key);
    const FeedSnapshot* entry = in ? impl_->plainPicture(*in, in->key) : nullptr;
    return entry ? entry->picture.get() : nullptr;
}

bool InputViews::drawInPlace(CompositorTarget& target, const std::string& key)
{
    return impl_->drawInPlace(target, key);
}

bool InputViews::drawOverInPlace(CompositorTarget& target, const std::string& key, float opacity)
{
    return impl_->drawOverInPlace(target, key, opacity);
}

bool InputViews::drawInto(CompositorTarget& target, const std::string& key)
{
    return impl_->drawInto(target, key);
}

void InputViews::keepDelayMoving(const std::string& key)
{
    // A delay ring takes in a picture only when its view is asked for. Asking for the view here,
    // with the result dropped, lets the ring advance in frames where nothing shows the input.
    if (const InputState* in = impl_->frame.find(key); in && in->frameDelay > 0)
        impl_->view(in->key, 0);
}

GpuTex* InputViews::rendered(const std::string& key, int variant) const
{
    // Nothing is drawn here: a texture comes back as it was left, or null if there is none. The
    // direct set is asked before the views because such an input has no slot, and the mix output
    // comes last, for mixes that were passed on without a view of their own.
    const auto textureIn = [&](const std::map<std::string, CompositorTarget>& targets) -> GpuTex* {
        const auto it = targets.find(key);
        return it != targets.end() ? it->second.texture : nullptr;
    };
    if (variant == 1)
        return textureIn(impl_->cleanViews);
    if (variant == 2)
        return textureIn(impl_->sourceViews);
    if (impl_->direct.count(key))
        return impl_->pictures.converted(key);
    if (const auto it = impl_->views.find(key); it != impl_->views.end()) {
        if (GpuTex* shown = it->second.delayed ? it->second.delayed : it->second.target.texture)
            return shown;
    }
    return impl_->targets.mixOutputTexture(key);
}

std::uint64_t InputViews::contentStamp(const std::string& key)
{
    Impl& d = *impl_;
    const InputState* in = d.frame.find(key);
    if (!in)
        return 0;
    // Building the signature may draw the views of the inputs this one shows, but not its own
    // view. An invalid signature means the content cannot be compared from frame to frame, which
    // is told as 0.
    Impl::Signature signature = d.signatureOf(*in, in->key, 0);
    if (!signature.valid)
        return 0;
    Impl::Shown& shown = d.shown[in->key];
    if (shown.stamp == 0 || !(shown.signature == signature)) {
        shown.signature = std::move(signature);
        // One counter serves all inputs and is not reset when the records are cleared, so an input
        // recorded anew gets a new number and not one handed out before.
        shown.stamp = ++d.nextShown;
    }
    return shown.stamp;
}

void InputViews::forgetKept()
{
    // An empty signature is invalid and matches no valid one, so the next request redraws the
    // view, while the slot keeps its texture and its generation goes on counting. Until then
    // viewStamp gives 0 for it.
    for (auto& [key, slot] : impl_->views)
        slot.kept = Impl::Signature{};
    impl_->shown.clear();
}

void InputViews::dropViews()
{
    // The delay rings are left alone, so delayed inputs keep their past frames when only the views
    // have to go.
    impl_->views.clear();
    impl_->direct.clear();
    impl_->shown.clear();
}

void InputViews::clear()
{
    dropViews();
    impl_->cleanViews.clear();
    impl_->sourceViews.clear();
    impl_->frameDelays.clear();
    impl_->videoDelays.clear();
}

void InputViews::dispose(const std::string& key)
{
    impl_->views.erase(key);
    impl_->direct.erase(key);
    impl_->cleanViews.erase(key);
    impl_->sourceViews.erase(key);
    impl_->frameDelays.erase(key);
    impl_->videoDelays.erase(key);
    impl_->changeStamps.erase(key);
    impl_->shown.erase(key);
}

void InputViews::forgetAbsent(const FrameState& state)
{
    // Covers the same containers as dispose; one added for inputs belongs in both, or entries of
    // removed inputs stay behind. The direct set holds bare keys and needs a test of its own.
    const auto absent = [&](const auto& entry) { return !state.indexByKey.count(entry.first); };
    std::erase_if(impl_->views, absent);
    std::erase_if(impl_->direct, [&](const std::string& key) { return !state.indexByKey.count(key); });
    std::erase_if(impl_->cleanViews, absent);
    std::erase_if(impl_->sourceViews, absent);
    std::erase_if(impl_->frameDelays, absent);
    std::erase_if(impl_->videoDelays, absent);
    std::erase_if(impl_->changeStamps, absent);
    std::erase_if(impl_->shown, absent);
}

std::array<int, 2> InputViews::Impl::fitSize(int width, int height, PictureAspect aspect) const
{
    const int w = canvas.width();
    const int h = canvas.height();
    // The ratios are compared in the show's aspect setting, which may differ from the canvas's
    // pixel ratio. On a 1920x1080 canvas at 16:9, a 4:3 picture becomes 1440x1080 and a 2400x1000
    // one 1920x800. On 1440x1080 pixels shown as 16:9, the 4:3 picture is 1080 wide. A height of 0
    // is raised to 1 before dividing.
    const double canvasAspect = double(w) / std::max(h, 1);
    if (aspect == PictureAspect::Anamorphic)
        return {w, h};
    const double a = aspectOf(aspect, double(width) / std::max(height, 1));
    const double o = aspectOf(frame.settings().aspect, canvasAspect);
    if (a > o)
        return {w, int(std::lround(o * h / a))};
    return {int(std::lround(w * a / o)), h};
}

GpuTex* InputViews::Impl::view(const std::string& key, int depth, DrawnSize drawn)
{
    if (key.empty() || !frame.state())
        return nullptr;
    const InputState* in = frame.find(key);
    if (!in)
        return nullptr;
    const PictureOrigin origin = frame.origin(*in);
    if (origin == PictureOrigin::Programme)
        return targets.outputCopy();
    if (origin == PictureOrigin::Preview)
        return targets.previewCopy();
    // Without a mix texture the request falls through and the input is drawn as a view.
    if (origin == PictureOrigin::Mix && plainMix(*in))
        if (GpuTex* mix = targets.mixOutputTexture(mixKeyOf(*in)))
            return mix;
    if (GpuTex* picture = pictureAsView(*in, in->key, drawn)) {
        // Nothing to draw: the mixes take the converted picture itself.
        views.erase(in->key);
        // The direct set tells rendered() and viewStamp() to look at the converted picture and not
        // for a slot, so it must change together with the views.
        direct.insert(in->key);
        return picture;
    }
    direct.erase(in->key);

    // References into a std::map survive insertions, so this one stays good while drawing adds
    // slots for other inputs.
    Slot& slot = views[in->key];
    // Besides saving work, this return keeps the delay ring from advancing twice in one frame when
    // several mixes show the input.
    if (slot.target.texture && slot.target.frame == frame.drawing())
        return slot.delayed ? slot.delayed : slot.target.texture;
    // The texture may be null if the input was never drawn. The slot is not marked as drawn, so a
    // request from a shallower level can still draw it this frame.
    if (drawing.count(in->key) || depth > kMaxDepth)
        return slot.target.texture;  // a cycle: the picture as it stands, from the frame before

    // Has to come before the signature, which draws the inputs shown and may come back to this one
    // through them.
    drawing.insert(in->key);
    Signature signature = signatureOf(*in, in->key, depth);
    const bool keep = slot.target.texture && signature.valid && signature == slot.kept;
    canvas.fit(slot.target);
    // Marked even when the kept picture is used again, so that later requests in the frame take
    // the short way above.
    slot.target.frame = frame.drawing();
    if (!keep) {
        drawInput(slot.target, *in, in->key, depth, nullptr);
        slot.kept = std::move(signature);
        // The generation feeds viewStamp: views showing this one see a new number and redraw
        // themselves.
        ++slot.generation;
    }
    drawing.erase(in->key);
    // Outside the test for a kept view, as the ring needs a copy each frame even if the picture
    // stands still. A null result, for example from a refused ring, shows the view undelayed.
    const int delay = frameDelayFrames(in->frameDelay);
    slot.delayed = delay > 0 ? frameDelay(*in, slot.target.texture, delay) : nullptr;
    return slot.delayed ? slot.delayed : slot.target.texture;
}

const FeedSnapshot* InputViews::Impl::plainPicture(const InputState& in, const std::string& key)
{
    // Each of these needs pixels other than the converted picture's, or pixels from another frame,
    // so any one of them rules the shortcut out.
    if (frame.origin(in) != PictureOrigin::Source || frameDelayFrames(in.frameDelay) > 0 || in.flattenLayers
        || in.colourKey.keyFillInput || frame.state()->inputViews.count(key) || !identity(in.positionMain))
        return nullptr;
    const auto shown = [&](const LayerState& l) { return l.enabled && l.input && *l.input != key; };
    if (std::any_of(in.layers.begin(), in.layers.end(), shown)
        || std::any_of(in.effects.begin(), in.effects.end(), [](const EffectState& e) { return e.enabled; }))
        return nullptr;
    const FeedSnapshot* entry = frame.pictureFor(key);
    if (!entry || !entry->picture || entry->picture->width <= 0 || entry->picture->height <= 0)
        return nullptr;
    const int pw = entry->picture->width;
    const int ph = entry->picture->height;
    // The picture must fill the canvas exactly: on 1280x720 at 16:9 a 1920x1080 picture fits to
    // 1280x720 and passes, while a 4:3 one fits to 960x720 and needs a view with empty sides.
    if (fitSize(pw, ph, pictureAspectOf(in.aspect)) != std::array{canvas.width(), canvas.height()})
        return nullptr;
    if (!pictures.plainPicture(in, ph, pictureStale(key, entry->counter)))
        return nullptr;
    return entry;
}

GpuTex* InputViews::Impl::pictureAsView(const InputState& in, const std::string& key, DrawnSize drawn)
{
    const FeedSnapshot* entry = plainPicture(in, key);
    if (!entry)
        return nullptr;
    // Its view is the picture stretched over the canvas: never drawn larger
    // than the canvas, as a view target of its own would be (a 4K camera on
    // a 1080p show is converted at 1080p).
    drawn = {std::min(drawn.width, double(canvas.width())), std::min(drawn.height, double(canvas.height()))};
    // Should the upload give no texture, view() treats the input as not plain and draws a view for
    // it.
    return pictures.upload(key, *entry, in.colourAdjust.premultiplied, drawn);
}

InputViews::Impl::Signature InputViews::Impl::signatureOf(const InputState& in, const std::string& key, int depth)
{
    // Starts out invalid, and each early return leaves it so, which makes the caller redraw.
    Signature s;
    // Drawn from other frames' pictures, or from views that change every frame.
    if (frame.origin(in) != PictureOrigin::Source || frame.state()->inputViews.count(key))
        return s;
    const auto showsOther = [&](const std::string& other) {
        if (drawing.count(other))
            return false;  // a cycle shows an earlier frame
        // The other view is brought up to date first, so that its stamp describes this frame and
        // not the last one. A stamp of 0 makes the whole signature invalid, as this input then
        // shows something that cannot be compared.
        view(other, depth + 1);
        const std::uint64_t stamp = viewStamp(other);
        s.shown.push_back(stamp);
        return stamp != 0;
    };
    if (in.colourKey.keyFillInput) {
        const InputState* fill = frame.find(*in.colourKey.keyFillInput);
        if (fill && fill->key != key && !showsOther(fill->key))
            return s;
    }
    for (const LayerState& layer : in.layers)
        if (layer.enabled && layer.input && *layer.input != key) {
            // A layer naming an input that does not exist adds no stamp; once the input appears,
            // the list grows and the signature differs.
            const InputState* shown = frame.find(*layer.input);
            if (shown && !showsOther(shown->key))
                return s;
        }
    if (const FeedSnapshot* entry = frame.pictureFor(key); entry && entry->picture) {
        // The address alone would not do: a new picture may be allocated where a freed one was, so
        // the counter goes with it.
        s.picture = entry->picture.get();
        s.counter = entry->counter;
        // A standing picture turns stale one frame after it arrived. Noting that without
        // deinterlacing would redraw the view once more for nothing.
        s.stale = in.deinterlace && pictureStale(key, entry->counter);
    }
    s.input = in;
    s.settings = frame.settingsGeneration();
    // Lets a view drawn while its LUT or mask file was still being read be drawn again when the
    // file is there.
    s.effectFiles = effects.filesGeneration();
    s.valid = true;
    return s;
}

std::uint64_t InputViews::Impl::viewStamp(const std::string& key)
{
    const InputState* in = frame.find(key);
    // Stamps are 0 for content that must be taken as changed, 1 for a missing input, and from 2 up
    // for real pictures.
    if (!in)
        return 1;  // shows nothing, always
    if (direct.count(in->key)) {
        // Odd for converted pictures, even for drawn views: the two never meet.
        const std::optional<std::uint64_t> conversions = pictures.conversions(in->key);
        // Four conversions give 11, while a drawn view of generation 4 gives 10, so an input
        // switching between the two ways is noticed.
        return conversions ? *conversions * 2 + 3 : 0;
    }
    const auto it = views.find(in->key);
    // A delayed view counts as changing each frame, since the ring shows another past picture even
    // when the view beneath was kept.
    if (it == views.end() || !it->second.kept.valid || it->second.delayed)
        return 0;
    return it->second.generation * 2 + 2;
}

GpuTex* InputViews::Impl::drawnCopy(const std::string& key, std::map<std::string, Target>& copies,
                                    InputState (*copyOf)(const InputState&))
{
    const InputState* in = frame.find(key);
    if (!in)
        return nullptr;
    if (programmeCopy(frame.origin(*in)))
        return view(key, 0);
    // Copies carry no signature: they are drawn anew in each frame that asks for them, once per
    // frame number. In a cycle the texture from an earlier frame is returned, or null if there was
    // none.
    Target& target = copies[in->key];
    if ((target.texture && target.frame == frame.number()) || drawing.count(in->key))
        return target.texture;
    canvas.fit(target);
    target.frame = frame.number();
    drawing.insert(in->key);
    // The copy goes in under the input's real key, by which its picture, its engine view and its
    // own layers are recognised. The temporary lives until the call returns.
    drawInput(target, copyOf(*in), in->key, 1, nullptr);
    drawing.erase(in->key);
    return target.texture;
}

GpuTex* InputViews::Impl::viewExcluding(const std::string& key, const std::set<std::string>& excluded)
{
    // With nothing to leave out the shared view serves, and its null is replaced by the empty
    // texture.
    if (excluded.empty()) {
        GpuTex* shown = view(key, 0);
        return shown ? shown : canvas.empty();
    }
    const InputState* in = frame.find(key);
    if (!in)
        return canvas.empty();
    if (programmeCopy(frame.origin(*in)))
        return view(key, 0);
    Target& temp = canvas.temp();
    if (drawing.count(in->key)) {
        // A pooled temporary may hold earlier drawing, so a cycle gets it cleared.
        Gpu::beginTargetPass(temp, true, kClear);
        return temp.texture;
    }
    drawing.insert(in->key);
    // The exclusions reach this input's own layers only; inputs nested deeper are drawn through
    // their ordinary views. No frame delay is applied on this path.
    drawInput(temp, *in, in->key, 0, &excluded);
    drawing.erase(in->key);
    return temp.texture;
}

DelaySize InputViews::Impl::delaySize(const InputState& in) const
{
    // Layers showing other inputs make pictures of their own: the production size.
    if (drawsOtherInputs(in))
        return {canvas.width(), canvas.height()};
    const FeedSnapshot* entry = frame.pictureFor(in.key);
    if (inputKind(in.type).stillPicture || !entry || !entry->picture || entry->picture->width <= 0 ||
        entry->picture->height <= 0)
        return {};
    // The picture's own pixels, or fewer when it is shown smaller.
    const std::array<int, 2> shown = fitSize(entry->picture->width, entry->picture->height, pictureAspectOf(in.aspect));
    // On a 1920x1080 canvas at 16:9, a 640x480 picture fits to 1440x1080 but is passed on as
    // 640x480, while a 3840x2160 one is passed on as 1920x1080.
    return frameDelaySize(std::min(shown[0], entry->picture->width), std::min(shown[1], entry->picture->height),
                          canvas.width(), canvas.height());
}

GpuTex* InputViews::Impl::frameDelay(const InputState& in, GpuTex* shown, int frames)
{
    const DelaySize size = delaySize(in);
    if (size.width <= 0) {
        frameDelays.erase(in.key);  // nothing to delay: a blank or a colour, an input not started yet
        return nullptr;
    }
    FrameDelayRing& ring = frameDelays[in.key];
    // Slots of another size or count cannot be carried over, so the past frames are dropped and
    // the delay fills up again.
    if (ring.frames != frames || ring.size.width != size.width || ring.size.height != size.height) {
        ring = FrameDelayRing{};
        ring.frames = frames;
        ring.size = size;
    }
    // A refusal stands until the delay or size changes or the ring is erased, so the warning is
    // not repeated each frame.
    if (ring.refused)
        return nullptr;
    // One slot more than the delay, to hold the current picture beside the past ones.
    const int slots = frames + 1;
    const bool smaller = size.width != canvas.width() || size.height != canvas.height();
    // Memory follows use: a slot is made when the ring first writes it.
    if (ring.write >= int(ring.targets.size()) || (smaller && !ring.shown.texture)) {
        std::int64_t inUse = 0;
        for (const auto& [key, other] : frameDelays)
            inUse += other.bytes();
        // Counted in 64 bits at four bytes a pixel. The first 640x480 slot on a 1920x1080 canvas
        // asks for 1,228,800 bytes plus 8,294,400 for the canvas-sized picture it is stretched
        // into.
        const std::int64_t more = std::int64_t(size.width) * size.height * 4 +
                                  (smaller && !ring.shown.texture ? std::int64_t(canvas.width()) * canvas.height() * 4 : 0);
        if (inUse + more > kFrameDelayBudgetBytes) {
            qWarning("Frame delay: input %d (%s) is shown without its delay of %d frames: the show's frame delays "
                     "would take more than %lld MB",
                     in.number, in.title.c_str(), frames, static_cast<long long>(kFrameDelayBudgetBytes >> 20));
            // The assignment lets go of the slots made so far, giving their share of the budget
            // back to other inputs.
            ring = FrameDelayRing{};
            ring.frames = frames;
            ring.size = size;
            ring.refused = true;
            return nullptr;
        }
        if (ring.write >= int(ring.targets.size())) {
            ring.targets.emplace_back();
            Gpu::makeTarget(ring.targets.back(), size.width, size.height, TextureFormat::Rgba8);
        }
        if (smaller && !ring.shown.texture)
            canvas.fit(ring.shown);
    }
    Target& slot = ring.targets[std::size_t(ring.write)];
    // Cleared even when there is no picture, so a gap is delayed as a blank and the slot's old
    // frame does not return.
    Gpu::beginTargetPass(slot, true, kClear);
    if (shown)
        canvas.blit(shown, canvas.whole(), BlitParams{});
    slot.frame = frame.number();
    ring.filled = std::min(ring.filled + 1, slots);
    // With a delay of 2 there are 3 slots: frames 0 and 1 show the first slot, frame 2 still shows
    // frame 0, and frame 3 overwrites slot 0 and shows frame 1 from slot 1. Until the ring is full
    // the first picture stands still.
    GpuTex* oldest = ring.filled < slots ? ring.targets.front().texture
                                         : ring.targets[std::size_t((ring.write + 1) % slots)].texture;
    ring.write = (ring.write + 1) % slots;
    // The slot returned is the next one to be written, so its texture holds this picture only
    // until the ring advances.
    if (!smaller)
        return oldest;
    Gpu::beginTargetPass(ring.shown, true, kClear);
    canvas.blit(oldest, canvas.whole(), BlitParams{});
    return ring.shown.texture;
}

bool InputViews::Impl::pictureStale(const std::string& key, std::uint64_t counter)
{
    // The first request with a new counter stamps the current frame, so repeated requests in a
    // frame agree. A counter first seen in frame 100 is fresh throughout 100 and stale from 101
    // on, until it changes.
    const auto [it, added] = changeStamps.try_emplace(key, ChangeStamp{counter, frame.number()});
    if (!added && it->second.counter != counter)
        it->second = {counter, frame.number()};
    return it->second.frame < frame.number();
}

}  // namespace kvn
