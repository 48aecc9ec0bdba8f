#pragma once
// A texture the compositor owns, with its size and the frame it was last
// drawn in. The texture goes back through the GPU device when the target is
// destroyed or another one is moved in.
#include "render/gpu_types.h"

#include <cstdint>

namespace kvn {

struct GpuTex;

struct CompositorTarget {
    GpuTex* texture = nullptr;
    int width = 0;
    int height = 0;
    std::int64_t frame = -1; // frame number of the last drawing; -1 = never
    TextureFormat format = TextureFormat::Rgba8;

    CompositorTarget() = default;
    CompositorTarget(const CompositorTarget&) = delete;
    CompositorTarget& operator=(const CompositorTarget&) = delete;
    CompositorTarget(CompositorTarget&& other) noexcept;
    CompositorTarget& operator=(CompositorTarget&& other) noexcept;
    ~CompositorTarget();
};

}  // namespace kvn
