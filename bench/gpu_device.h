#pragma once
// The process-wide GPU device the drawing benchmarks use (Gpu::instance),
// opened inside the application and shut down before it ends, and the main
// that runs every benchmark on each back end in turn.
#include "render/gpu.h"

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace kvn::bench {

struct GpuDevice {
    std::unique_ptr<Gpu> gpu;

    // The opened device (the back end KVN_RHI chooses), or null after printing why there is none.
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
        gpu->makeCurrent();
        gpu->shutdown();
        Gpu::setInstance(nullptr);
    }
};

// Runs the benchmarks on the OpenGL back end, then on the RHI back end, each
// run headed by a line naming its device, so that one run gives both.
inline int runOnBothBackends(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const char* choice : {"gl", "rhi-gl"}) {
        qputenv("KVN_RHI", choice);
        auto device = GpuDevice::open();
        if (!device)
            return 1;
        std::printf("==== back end %s: %s\n", choice, device->gpu->rendererName().c_str());
        std::fflush(stdout);
        // A reporter of its own each run: the library's default one serves a
        // single run. Colours only on a terminal.
        benchmark::ConsoleReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                                  : benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace kvn::bench
