// The engine's devices: made in the order rendering needs them, released
// with the GPU device current so that the compositor can free its textures.
#include "engine/engine_devices.h"

#include "audio/audio_engine.h"
#include "platform/thread_qos.h"
#include "render/compositor.h"
#include "render/gpu.h"

#include <QtGlobal>
#include <system_error>

namespace kvn {

EngineDevices::EngineDevices() : gpuFactory_(&Gpu::create) {}

EngineDevices::~EngineDevices() = default;

bool EngineDevices::makeGpuCurrent() { return gpu_ && gpu_->makeCurrent(); }

void EngineDevices::setGpuFactory(GpuFactory factory) { gpuFactory_ = std::move(factory); }

bool EngineDevices::start(std::string& error)
{
    // A start after a failed one replaces what that one made.
    if (compositor_) {
        // The render thread has to end before the compositor it draws with is destroyed.
        compositor_->stopRenderThread();
        makeGpuCurrent();
        compositor_.reset();
    }
    if (gpu_) {
        // Cleared before the old device goes, so that Gpu's instance doesn't point at a destroyed
        // object if the factory below fails.
        Gpu::setInstance(nullptr);
        gpu_->shutdown();
        gpu_.reset();
    }
    gpu_ = gpuFactory_ ? gpuFactory_(&error) : nullptr;
    if (!gpu_) {
        // A message already in `error` is kept; the general text covers an empty factory or one
        // that gave no reason.
        if (error.empty())
            error = "No GPU device";
        return false;
    }
    Gpu::setInstance(gpu_.get());

    compositor_ = std::make_unique<Compositor>();
    // A failure here leaves both the device and the compositor set, so compositor() is not null;
    // the next start or shutdown releases them.
    if (!compositor_->init(&error))
        return false;
    if (Compositor::renderThreadWanted(*gpu_)) {
        compositor_->startRenderThread();
        setThreadQos(ThreadGui);
    }

    audioEngine_ = std::make_unique<AudioEngine>();
    try {
        audioEngine_->start();
    } catch (const std::system_error& e) {
        // Without the mix thread the start still succeeds and audioEngine() is set; an exception
        // of another type leaves start.
        qWarning("Audio engine: the mix thread did not start: %s", e.what());
    }
    return true;
}

std::optional<long long> EngineDevices::shutdown()
{
    if (audioEngine_)
        audioEngine_->stop();
    std::optional<long long> drawn;
    if (compositor_) {
        compositor_->stopRenderThread();
        // Read between the two steps: the render thread no longer draws, and the compositor still
        // exists to be asked.
        drawn = static_cast<long long>(compositor_->frameCounter());
        makeGpuCurrent();
        compositor_.reset();
    }
    if (gpu_) {
        gpu_->shutdown();
        Gpu::setInstance(nullptr);
        gpu_.reset();
    }
    return drawn;
}

}  // namespace kvn
