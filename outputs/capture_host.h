#pragma once
// What the output controller uses of the compositor's captures: the
// compositor itself in the program, a fake in tests.
#include "render/compositor.h"

#include <memory>

namespace kvn {

class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    // Render thread (from the frame hook), as Compositor's functions of the same names.
    virtual int takeCaptures(const std::string& name, const ViewKind& view, int width, int height,
                             CaptureFormat format, const Compositor::SurfaceSink& sink, std::int64_t frame) = 0;
    virtual int drainCapture(const std::string& name, const ViewKind& view, int width, int height,
                             CaptureFormat format, const Compositor::PixelSink& sink, std::int64_t frame) = 0;
    virtual void dropCapture(const std::string& name) = 0;
    // Whether encoders can be handed GPU pictures (CUDA interop). GUI thread.
    virtual bool gpuSurfaces() const = 0;
    // Render thread (from the frame hook): the moment the frame shows on the
    // clock of kvn::nowUs, in microseconds: when its plan was handed over, or
    // when a flywheel frame began drawing; 0 when unknown.
    virtual std::int64_t frameMomentUs() const { return 0; }
};

// The captures of `compositor`, which must outlive the result.
std::unique_ptr<CaptureHost> compositorCaptures(Compositor& compositor);

}  // namespace kvn
