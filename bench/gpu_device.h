#pragma once
// The process-wide GPU device the drawing benchmarks use (Gpu::instance),
// opened inside the application and shut down before it ends.
#include "render/gpu.h"

#include <cstdio>
#include <memory>

namespace kvn::bench {

struct GpuDevice {
    std::unique_ptr<Gpu> gpu;

    // The opened device, or null after printing why there is none.
    static std::unique_ptr<GpuDevice> open()
    {
        std::string error;
        auto device = std::make_unique<GpuDevice>();
        device->gpu = Gpu::create(&error);
        if (!device->gpu) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return nullptr;
        }
        Gpu::setInstance(device->gpu.get());
        return device;
    }
    ~GpuDevice()
    {
        if (!gpu)
            return;
        gpu->shutdown();
        Gpu::setInstance(nullptr);
    }
};

}  // namespace kvn::bench
