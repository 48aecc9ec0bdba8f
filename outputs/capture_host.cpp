/*
 * Lets the picture path take its captures from a real compositor through the CaptureHost
 * interface. Capture calls pass straight through, arguments and counts unchanged. Support for GPU
 * surfaces is asked of the global Gpu instead, and the frame's moment is converted on the way.
 */
#include "outputs/capture_host.h"
#include "render/gpu.h"

namespace kvn {

namespace {

class CompositorCaptures final : public CaptureHost {
public:
    explicit CompositorCaptures(Compositor& compositor) : compositor_(compositor) {}

    int takeCaptures(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const Compositor::SurfaceSink& sink, std::int64_t frame) override
    {
        return compositor_.takeCaptures(name, view, width, height, format, sink, frame);
    }
    int drainCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const Compositor::PixelSink& sink, std::int64_t frame) override
    {
        return compositor_.drainCapture(name, view, width, height, format, sink, frame);
    }
    void dropCapture(const std::string& name) override { compositor_.dropCapture(name); }
    bool gpuSurfaces() const override
    {
        const Gpu* gpu = Gpu::instance();
        // With no Gpu instance the answer is no.
        return gpu && gpu->cudaSurfaces();
    }
    // Division drops the fraction: 16,683,350 ns gives 16,683.
    std::int64_t frameMomentUs() const override { return compositor_.frameMomentNs() / 1000; }

private:
    Compositor& compositor_;
};

}  // namespace

std::unique_ptr<CaptureHost> compositorCaptures(Compositor& compositor)
{
    return std::make_unique<CompositorCaptures>(compositor);
}

}  // namespace kvn
