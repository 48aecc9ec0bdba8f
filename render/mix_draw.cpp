// One mix drawn into a target: the programme picture or the running
// transition (a shader effect, a stinger with its matte, or the Merge morph)
// over opaque black, the overlay channels with their own in and out
// effects, a stinger above the overlays, and the fade to black. Render thread.
#include "render/mixes.h"

#include "render/canvas.h"
#include "render/input_pictures.h"
#include "render/input_views.h"
#include "render/shader_blocks.h"
#include "render/transition_effects.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Transparent, so a stinger or matte drawn into a temporary target covers only where it has alpha.
// Passes that keep their target's content are given it too.
constexpr std::array<float, 4> kMixClear = {0, 0, 0, 0};
constexpr int kChannelBits = 16;

// Whether a channel shows in a view limited to the channels set in `channels`.
bool channelShown(int channel, const std::optional<std::uint32_t>& channels)
{
    // The range tests come before the shift, which would be undefined for a negative channel. With
    // the mask 0b0101, channels 0 and 2 show and 1 does not, while -1 or 20 lies outside the mask
    // and shows in every view.
    return !channels || channel < 0 || channel >= kChannelBits || ((*channels >> channel) & 1u) != 0;
}

// What a running stinger shows: the entry chosen for the channels drawn.
struct StingerShown {
    // Null when no entry suits the channels drawn or the entry names no input; the matte and the
    // cut still run then.
    GpuTex* picture = nullptr;
    GpuTex* matte = nullptr;
    MatteMode matteMode = MatteMode::Alpha;
    bool matteAfter = false;
    bool below = false;
    bool pastCut = false;
};

// A stinger takes precedence over the plan's effect, even when that is Merge.
bool isStinger(const TransitionPlan& t) { return !t.stingerInput.empty() || !t.stingerLayers.empty(); }

}  // namespace

// `channels` limits the overlays and picks the stinger entry; the programme, the transition
// beneath and the fade to black ignore it.
void Mixes::drawMix(CompositorTarget& target, const MixPlan& mix, std::optional<std::uint32_t> channels)
{
    const Transform whole = canvas_.whole();
    const TransitionPlan* run = mix.transition ? &*mix.transition : nullptr;
    const bool stinger = run && isStinger(*run);

    StingerShown shown;
    if (stinger) {
        const auto& entries = run->stingerLayers;
        // The first entry that may show wins, so the order of the entries matters.
        const auto chosen = std::find_if(entries.begin(), entries.end(), [&](const StingerLayerPlan& e) {
            return channelShown(e.overlayIndex, channels);
        });
        shown.below = run->displayUnderneath;
        shown.pastCut = run->pastCutPoint;
        // Without a suitable entry the first one still supplies matte and cut point, so a view
        // that hides the stinger's picture changes from one input to the other at the same moment
        // as the rest.
        const StingerLayerPlan* settings = chosen != entries.end() ? &*chosen : entries.empty() ? nullptr : &entries.front();
        if (settings) {
            shown.matte = settings->matteInput.empty() ? nullptr : views_.view(settings->matteInput, 0);
            shown.matteMode = settings->matte;
            shown.matteAfter = settings->matteOver;
            shown.pastCut = settings->pastCutPoint;
        }
        if (chosen != entries.end()) {
            shown.picture = chosen->input.empty() ? nullptr : views_.view(chosen->input, 0);
            shown.below = chosen->displayUnderneath;
        }
    }

    // Looked up by name once, on the first call.
    static const int merge = effectIndex("Merge");
    if (run && !stinger && run->effect != merge) {
        GpuTex* a = views_.view(run->from, 0);
        GpuTex* b = views_.view(run->to, 0);
        // A missing view becomes the empty texture, so the effect gets two textures whatever the
        // inputs have.
        transitionOnBlack(target, a ? a : canvas_.empty(), b ? b : canvas_.empty(), run->effect, run->position);
    } else if (run) {
        CompositorTarget& under = canvas_.temp();
        // Merge draws the parts of the two inputs itself.
        const bool morph = !stinger && run->effect == merge;
        GpuTex* a = morph ? nullptr : views_.view(run->from, 0);
        GpuTex* b = morph ? nullptr : views_.view(run->to, 0);
        a = a ? a : canvas_.empty();
        b = b ? b : canvas_.empty();
        if (stinger) {
            Gpu::beginTargetPass(under, true, kMixClear);
            // With a matte the first input stays as the ground and the matte alone brings in the
            // second, so the cut point counts only without one.
            canvas_.blit(!shown.matte && shown.pastCut ? b : a, whole, BlitParams{});
            if (shown.matte && !shown.matteAfter)
                matteReveal(under, b, shown.matte, shown.matteMode);
            if (shown.below) {
                // Reopened because matteReveal draws into a target of its own. Drawn here, the
                // stinger ends up beneath the overlays, and the matte goes before or after its
                // picture as `matteAfter` says.
                Gpu::beginTargetPass(under, false, kMixClear);
                if (shown.picture)
                    canvas_.blitOver(shown.picture, whole);
                if (shown.matte && shown.matteAfter)
                    matteReveal(under, b, shown.matte, shown.matteMode);
            }
        } else {
            mergeTransition(under, run->from, run->to, run->position, run->mergeOnTop);
        }
        canvas_.drawOnBlack(target, under.texture);
    } else if (!(programmeInPlace_ && views_.drawInPlace(target, mix.programme))) {
        canvas_.drawOnBlack(target, views_.view(mix.programme, 0));
    }

    // Empty channels are left out of the list: an entry knows its channel.
    for (std::size_t i = 0; i < mix.overlays.size(); ++i) {
        const OverlayLayer& overlay = mix.overlays[i];
        // An entry with a negative channel is tested by its place in the list: the second entry
        // with channel 3 tests bit 3, with -1 it tests bit 1.
        if (channelShown(overlay.channel >= 0 ? overlay.channel : int(i), channels))
            drawOverlay(target, overlay);
    }

    if (stinger && !shown.below) {
        Gpu::beginTargetPass(target, false, kMixClear);
        if (shown.picture)
            canvas_.blitOver(shown.picture, whole);
        // A matte that follows the picture waited for it until now, so here the second input is
        // revealed over the overlays as well.
        if (shown.matte && shown.matteAfter) {
            GpuTex* b = views_.view(run->to, 0);
            matteReveal(target, b ? b : canvas_.empty(), shown.matte, shown.matteMode);
        }
    }

    // Last, so that it darkens overlays and stinger too.
    if (mix.fadeToBlack > 0) {
        Gpu::beginTargetPass(target, false, kMixClear);
        canvas_.drawFill(whole, {0, 0, 0, float(std::min(mix.fadeToBlack, 1.0))});
    }
}

// Draws `b` through the matte into a temporary target, then lays that over the destination's
// content. Both textures must exist: callers check the matte and replace a missing `b` with the
// empty texture.
void Mixes::matteReveal(CompositorTarget& destination, GpuTex* b, GpuTex* matte, MatteMode mode)
{
    CompositorTarget& revealed = canvas_.temp();
    Gpu::beginTargetPass(revealed, true, kMixClear);
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    // The shader receives the mode's numeric value, so reordering MatteMode changes what is drawn.
    // The height is kept at 1 or more to avoid dividing by zero.
    const TransitionBlock block{0, 100 + int(mode), float(canvas_.width()) / float(std::max(canvas_.height(), 1))};
    const Transform whole = canvas_.whole();
    gpu->draw(GpuProgram::Transition, quadOf(whole), &block, int(sizeof block), {b, matte}, false);
    Gpu::beginTargetPass(destination, false, kMixClear);
    canvas_.blitOver(revealed.texture, whole);
}

void Mixes::drawOverlay(CompositorTarget& target, const OverlayLayer& overlay)
{
    const double progress = overlay.visibility;
    // Written this way round so that NaN is turned away as well as zero and below.
    if (!(progress > 0))
        return;
    const TransitionSlot& slot = overlay.settings;
    // Alpha runs from 0 to 255: 128 gives about 0.5.
    const float opacity = float(slot.alpha / 255.0);
    // Fully in, the input itself goes over.
    if (slot.type != "PictureInPicture" && progress >= 1 && views_.drawOverInPlace(target, overlay.input, opacity))
        return;
    if (slot.type != "PictureInPicture") {
        GpuTex* view = views_.view(overlay.input, 0);
        if (!view)
            return;
        // Fully in, the picture itself goes over (a copy would draw the same pixels).
        GpuTex* shown = view;
        if (progress < 1) {
            CompositorTarget& coming = canvas_.temp();
            // The effect runs from the empty texture to the view with visibility as its position,
            // so a falling visibility plays it backwards.
            shaderTransition(coming, canvas_.empty(), view, overlay.effect, progress);
            shown = coming.texture;
        }
        BlitParams params;
        params.opacity = opacity;
        params.blend = true;
        // Opened only now, as the transition above draws into another target.
        Gpu::beginTargetPass(target, false, kMixClear);
        canvas_.blit(shown, canvas_.whole(), params);
        return;
    }

    // A picture-in-picture comes in by zooming, sliding in from the right or fading.
    Position position = slot.pip;
    // Effects not named below leave position and opacity alone: the picture stands complete as
    // soon as progress is above 0.
    const std::string_view effect = effectName(overlay.effect);
    if (effect == "Zoom" || effect == "CrossZoom" || effect == "Fly" || effect == "FlyRotate")
        position.zoom *= progress;
    else if (effect == "Slide" || effect == "Wipe")
        position.panX += 2 * (1 - progress);
    // Cut switches after the halfway point: at exactly 0.5 the picture is still hidden.
    double shownPart = 1;
    if (effect == "Cut")
        shownPart = progress > 0.5 ? 1 : 0;
    else if (effect == "Fade" || effect == "AlphaFade")
        shownPart = progress;
    const Placement at = canvas_.placement(position, canvas_.width(), canvas_.height(), true);
    // The whole view, uncropped, at the zoom in the target's pixels.
    const double scale = double(target.width) / std::max(canvas_.width(), 1);
    // With a canvas 1920 wide, a target 960 wide and a total zoom of 0.5, the view is drawn 480
    // pixels wide. The absolute value keeps the size positive for a negative zoom.
    const DrawnSize drawn{canvas_.width() * std::abs(position.zoom * position.zoomX) * scale,
                          canvas_.height() * std::abs(position.zoom * position.zoomY) * scale};
    GpuTex* view = views_.viewAt(overlay.input, drawn);
    if (!view)
        return;
    BlitParams params = blitAt(at);
    params.border = float(slot.border.thickness);
    params.borderColour = slot.border.colour;
    params.radius = float(slot.border.radius);
    // The slot's alpha and the fade multiply: alpha 128 halfway through a Fade gives about 0.25.
    params.opacity = opacity * float(shownPart);
    Gpu::beginTargetPass(target, false, kMixClear);
    canvas_.blit(view, at.transform, params);
}

}  // namespace kvn
