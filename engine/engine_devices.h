#pragma once
// The devices the engine draws and mixes with: the GPU device, the
// compositor with its render thread, and the audio engine. The engine's
// start brings them up and its shutdown releases them; GUI thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvn {

class AudioEngine;
class Compositor;
class Gpu;

class EngineDevices {
public:
    using GpuFactory = std::function<std::unique_ptr<Gpu>(std::string* error)>;

    EngineDevices();  // devices from Gpu::create
    ~EngineDevices();
    EngineDevices(const EngineDevices&) = delete;
    EngineDevices& operator=(const EngineDevices&) = delete;

    // Makes the GPU device, the compositor (drawing on a render thread when
    // the device wants one) and the audio engine, replacing what an earlier
    // start made. False, with the device's or the compositor's message, when
    // there is no GPU device or no compositor; the audio engine is then not made.
    bool start(std::string& error);
    // Stops the audio engine (kept until destruction) and the render thread,
    // then releases the compositor and the GPU device. The frames the
    // compositor drew; none when there was no compositor.
    std::optional<long long> shutdown();
    // Makes the GPU device current on this thread; false without one.
    bool makeGpuCurrent();
    // Replaces Gpu::create (tests).
    void setGpuFactory(GpuFactory factory);

    Compositor* compositor() const { return compositor_.get(); }
    AudioEngine* audioEngine() const { return audioEngine_.get(); }

private:
    GpuFactory gpuFactory_;
    // Released in reverse: the audio engine, the compositor, the GPU device.
    std::unique_ptr<Gpu> gpu_;
    std::unique_ptr<Compositor> compositor_;
    std::unique_ptr<AudioEngine> audioEngine_;
};

}  // namespace kvn
