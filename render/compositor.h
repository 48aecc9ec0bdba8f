#pragma once
// The compositor renders every frame of the production on the GPU device.
// This holds its drawing primitives: targets, blits and the upload and
// conversion of input pictures.
#include "render/blit_params.h"
#include "render/gpu.h"
#include "render/target.h"
#include "render/transform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kvn {

struct VideoFrame;

class Compositor {
public:
    using Target = CompositorTarget;

    // What uploadPicture reads of an input's entry in the frame state.
    struct PictureEntry {
        std::shared_ptr<const VideoFrame> picture;
        std::uint64_t counter = 0; // the feed counter the picture was taken at: its identity
        bool paused = false;
    };

    // The GPU side of one input's pictures.
    struct UploadSlot {
        GpuTex* planes[3] = {nullptr, nullptr, nullptr};
        Target converted;
        std::uint64_t counter = 0;
        int format = -1;
        bool premultiplied = false;
        bool convertRange = true;
        bool hardware = false; // the planes are views of a hardware picture

        UploadSlot() = default;
        UploadSlot(const UploadSlot&) = delete;
        UploadSlot& operator=(const UploadSlot&) = delete;
        ~UploadSlot();
    };

    Compositor() = default;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Draw into the current pass: replacing its pixels, or over them when params.blend is set.
    void blit(GpuTex* texture, const Transform& transform, const BlitParams& params,
              const std::optional<GpuRect>& scissor = std::nullopt);
    // Blit with the default parameters, premultiplied over the pass content.
    void blitOver(GpuTex* texture, const Transform& transform);

    // The pixel rectangle (x, y, w, h) of a cw x ch canvas, origin bottom-left,
    // y up, as a transform of the unit square to clip space. A canvas size
    // of 0 or below means the production size.
    Transform pixelTransform(double x, double y, double w, double h, double cw, double ch) const;

    // The input's picture as premultiplied RGBA with its bottom line at v = 0,
    // uploaded and converted only when it changed; none without a usable
    // picture. Render thread.
    GpuTex* uploadPicture(const std::string& key, const PictureEntry& entry, bool premultiplied);

    int productionWidth = 1920;
    int productionHeight = 1080;
    bool convertYuvRange = true; // the performance setting, from the frame state
    std::map<std::string, UploadSlot> uploads;
};

// The quad of a transform with a uv rectangle and a tilt.
GpuQuad quadOf(const Transform& transform, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float rotX = 0,
               float rotY = 0);

}  // namespace kvn
