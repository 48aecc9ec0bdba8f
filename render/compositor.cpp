// The compositor's life cycle: fixed targets, the production size and the
// release of an input's GPU resources.
#include "render/compositor.h"

#include "render/render_clock.h"

#include <QtGlobal>

namespace kvn {

namespace {
constexpr int kEmptySize = 4;
}

Compositor::UploadSlot::~UploadSlot()
{
    for (GpuTex*& plane : planes)
        releaseTexture(plane);
}

Compositor::Compositor() : Compositor(RenderClock::steady()) {}

Compositor::Compositor(RenderClock& clock) : clock_(clock) {}

Compositor::~Compositor()
{
    stopRenderThread();
    // The members' targets go back through the device as they are destroyed;
    // plans and captures last, as their pictures and buffers need no device.
    uploads.clear();
    for (auto& [path, entry] : lutCache_)
        releaseTexture(entry.texture);
    for (auto& [path, texture] : maskCache_)
        releaseTexture(texture);
}

bool Compositor::init(std::string* error)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu) {
        if (error)
            *error = "No GPU device";
        return false;
    }
    requestedWidth_.store(productionWidth);
    requestedHeight_.store(productionHeight);
    createTargets();
    gpu->submit(true);
    return true;
}

void Compositor::createTargets()
{
    for (Target* t : {&output_, &preview_, &outputCopy_, &previewCopy_, &multiview1_, &multiview2_})
        Gpu::makeTarget(*t, productionWidth, productionHeight, TextureFormat::Rgba8);
    Gpu::makeTarget(empty_, kEmptySize, kEmptySize, TextureFormat::Rgba8);
    Gpu::beginTargetPass(empty_, true, {0, 0, 0, 0});
}

void Compositor::setOutputSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        qWarning("Compositor: output size %dx%d refused", width, height);
        return;
    }
    requestedWidth_.store(width);
    requestedHeight_.store(height);
    runSync([this, width, height] { applyOutputSize(width, height); });
}

// Render thread.
void Compositor::applyOutputSize(int width, int height)
{
    if (width == productionWidth && height == productionHeight)
        return;
    productionWidth = width;
    productionHeight = height;
    // Everything drawn at the production size is made again at the new one.
    inputViews_.clear();
    cleanViews_.clear();
    sourceViews_.clear();
    mixOutputs_.clear();
    mixPreviews_.clear();
    frameDelays_.clear();
    videoDelays_.clear();
    levelsViews_.clear();
    subsetViews_.clear();
    temps_.clear();
    tempCursor_ = 0;
    createTargets();
    if (Gpu* gpu = Gpu::instance())
        gpu->submit(true);
}

void Compositor::disposeInput(const std::string& key)
{
    runSync([this, key] {
        inputViews_.erase(key);
        cleanViews_.erase(key);
        sourceViews_.erase(key);
        mixOutputs_.erase(key);
        mixPreviews_.erase(key);
        frameDelays_.erase(key);
        videoDelays_.erase(key);
        renderTimePictures_.erase(key);
        changeStamps_.erase(key);
        uploads.erase(key);
    });
}

}  // namespace kvn
