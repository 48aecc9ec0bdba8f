#pragma once
// The picture effects an input applies to its view: Gaussian blur, 3D LUT
// and alpha mask, each over the whole picture or put back only inside its
// area; and the textures of the LUT and mask files, made once per path and
// kept for the renderer's life. A file that cannot be used is remembered as
// such (one warning) and never read again. Render thread.
#include "render/target.h"

#include <cstdint>
#include <map>
#include <string>

namespace kvn {

class Canvas;
struct EffectCrop;
struct GpuTex;
struct InputState;

class InputEffects {
public:
    // Temporaries come from the canvas's frame pool.
    explicit InputEffects(Canvas& canvas);
    InputEffects(const InputEffects&) = delete;
    InputEffects& operator=(const InputEffects&) = delete;
    ~InputEffects();

    // The input's enabled effects, in order, rewriting the target.
    void apply(CompositorTarget& target, const InputState& input);
    // Rewrites the target with one effect ("GaussianBlur", "LUT",
    // "AlphaMask"; others do nothing), limited to the area when it is a part of the picture.
    void apply(CompositorTarget& target, const std::string& type, double strength, const std::string& file,
               const EffectCrop* area);

    // The 3D table of a ".cube" file as an n*n x n texture (size = n); none
    // when it cannot be used. Each path is read once; failures are remembered.
    GpuTex* lutTexture(const std::string& path, std::int32_t& size);
    // An image file as an RGBA texture, bottom line first; read once a path.
    GpuTex* maskTexture(const std::string& path);

private:
    struct LutEntry {
        GpuTex* texture = nullptr;  // none: the file cannot be used
        std::int32_t size = 0;
    };

    Canvas& canvas_;
    std::map<std::string, LutEntry> luts_;
    std::map<std::string, GpuTex*> masks_;  // none: the file cannot be used
};

}  // namespace kvn
