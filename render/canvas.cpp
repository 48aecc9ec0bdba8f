// The canvas's size, its empty texture and the frame's temporaries, and a
// picture drawn over opaque black. Render thread.
#include "render/canvas.h"

#include <algorithm>

namespace kvn {

namespace {

constexpr std::array<float, 4> kTransparent = {0, 0, 0, 0};
constexpr std::array<float, 4> kOpaqueBlack = {0, 0, 0, 1};
constexpr int kEmptySize = 4;

}  // namespace

void Canvas::resize(int width, int height)
{
    width_ = width;
    height_ = height;
    temps_.clear();
    tempCursor_ = 0;
}

void Canvas::create()
{
    Gpu::makeTarget(empty_, kEmptySize, kEmptySize, TextureFormat::Rgba8);
    Gpu::beginTargetPass(empty_, true, kTransparent);
}

void Canvas::fit(Target& target) const
{
    if (!target.texture)
        Gpu::makeTarget(target, width_, height_, TextureFormat::Rgba8);
}

void Canvas::freeTemps()
{
    constexpr int kWindow = 250;  // frames: some 5 to 10 seconds
    tempsNeeded_ = std::max(tempsNeeded_, tempCursor_);
    if (++tempFrames_ >= kWindow) {
        while (temps_.size() > tempsNeeded_)
            temps_.pop_back();  // a transition's, an overlay's effect's: gone with it
        tempsNeeded_ = 0;
        tempFrames_ = 0;
    }
    tempCursor_ = 0;
}

void Canvas::dropTemps()
{
    temps_.clear();
    tempCursor_ = 0;
    tempsNeeded_ = 0;
    tempFrames_ = 0;
}

Canvas::Target& Canvas::temp()
{
    if (tempCursor_ == temps_.size()) {
        temps_.emplace_back();
        Gpu::makeTarget(temps_.back(), width_, height_, TextureFormat::Rgba8);
    }
    return temps_[tempCursor_++];
}

void Canvas::drawOnBlack(Target& target, GpuTex* picture)
{
    if (picture && picture->opaque) {
        // An opaque picture over the whole target hides the black: no clear, no blending.
        Gpu::beginTargetPass(target, false, kOpaqueBlack);
        blit(picture, whole(), BlitParams{});
        return;
    }
    Gpu::beginTargetPass(target, true, kOpaqueBlack);
    if (picture)
        blitOver(picture, whole());
}

}  // namespace kvn
