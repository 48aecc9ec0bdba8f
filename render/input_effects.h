#pragma once
// The picture effects an input applies to its view: Gaussian blur, 3D LUT
// and alpha mask, each over the whole picture or put back only inside its
// area; and the textures of the LUT and mask files, made once per path and
// kept for the renderer's life. A file is read and parsed on a reader
// (model/beside_gui.h), never on the render thread: until it is ready the
// effect is skipped. A file that cannot be used is remembered as such (one
// warning) and never read again. Render thread.
#include "render/target.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // when it cannot be used or is still being read. Each path is read
    // once; failures are remembered.
    GpuTex* lutTexture(const std::string& path, std::int32_t& size);
    // An image file as an RGBA texture, bottom line first; read once a path.
    GpuTex* maskTexture(const std::string& path);
    // Raised whenever a file read beside this thread is done, so that views
    // kept since they were drawn without it are drawn again.
    std::uint64_t filesGeneration() const;
    // Whether a file is being read or waits to be taken: frames are drawn
    // again until it is taken.
    bool reading() const { return !reads_.empty(); }

private:
    struct Read;  // a file's read on a reader, shared with it
    struct LutEntry {
        GpuTex* texture = nullptr;  // none: the file cannot be used (or is being read)
        std::int32_t size = 0;
        std::shared_ptr<Read> reading;
    };
    struct MaskEntry {
        GpuTex* texture = nullptr;
        std::shared_ptr<Read> reading;
    };
    // The finished read of an entry, taken once; null while it runs.
    std::shared_ptr<Read> finished(std::shared_ptr<Read>& reading);

    Canvas& canvas_;
    std::map<std::string, LutEntry> luts_;
    std::map<std::string, MaskEntry> masks_;
    std::uint64_t filesGeneration_ = 0;            // reads taken
    std::vector<std::shared_ptr<Read>> reads_;    // started, not taken yet
};

}  // namespace kvn
