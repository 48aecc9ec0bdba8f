#pragma once
// The inputs' pictures on the GPU: each picture's planes uploaded as they
// are and turned into premultiplied RGBA by the convert program, only when
// the picture changed, at the largest size the frame draws it at (on
// software GL the conversions were most of a frame's work); and a picture
// drawn through an input's processing (deinterlacing, colour adjustment and
// correction, keys, mask, levels), for which the plain blit stands in while
// only the opacity changes, as software GL runs every branch of the process
// program. Render thread.
#include "render/target.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kvn {

class Canvas;
class FrameContext;
struct FeedSnapshot;
struct FrameState;
struct GpuTex;
struct InputState;
struct Placement;

// Pixels of the target a picture is drawn into that the whole picture,
// uncropped, would cover.
struct DrawnSize {
    double width = 0;
    double height = 0;
};
// As large as the picture itself, whatever its size.
inline constexpr DrawnSize kPictureSize{1e9, 1e9};

// The size a picture of pictureWidth x pictureHeight is converted at to be
// drawn at `drawn`: rounded up, at least a pixel, never above the picture.
std::array<int, 2> conversionSize(int pictureWidth, int pictureHeight, DrawnSize drawn);

class InputPictures {
public:
    // The range setting and deinterlacing modes come from the frame's settings.
    InputPictures(const FrameContext& frame, Canvas& canvas);
    InputPictures(const InputPictures&) = delete;
    InputPictures& operator=(const InputPictures&) = delete;
    ~InputPictures();

    // --- Uploads and conversions ---

    // The input's picture as premultiplied RGBA with its bottom line at v = 0,
    // uploaded and converted only when it changed; none without a usable
    // picture. A new picture is converted at the size drawn at (pictures
    // with straight alpha at their own: filtered before premultiplying,
    // their edges would fringe); asked for larger while it stands, it is
    // converted again from its planes at the larger size, so that every
    // drawing of the frame takes what it needs. The texture is the
    // picture's for the frame; a later request may replace it.
    GpuTex* upload(const std::string& key, const FeedSnapshot& entry, bool premultiplied,
                   DrawnSize drawn = kPictureSize);
    bool holds(const std::string& key) const { return slots_.count(key) != 0; }
    // The input's picture as converted last; none without an upload of it.
    GpuTex* converted(const std::string& key) const;
    // Pictures converted for the input so far; none without an upload of it.
    std::optional<std::uint64_t> conversions(const std::string& key) const;
    // Forgets the input's planes and converted picture.
    void dispose(const std::string& key) { slots_.erase(key); }
    // Forgets the pictures of inputs the frame has no picture of: a frame
    // drawn from a plan made before an input went may upload its picture
    // after the input was disposed of.
    void forgetAbsent(const FrameState& state);

    // --- Processing ---

    // The picture through the input's processing, over the current pass at
    // the placement (whose uv rectangle is the crop). `keyFill` may be none;
    // `stale`: the picture was shown in an earlier frame already;
    // `opacity` scales the input's own alpha (an overlay fading).
    void drawProcessed(GpuTex* picture, const InputState& input, const Placement& at, GpuTex* keyFill, int pw, int ph,
                       bool stale, float opacity = 1.0f);
    // Whether the processing would draw the picture as it is.
    bool plainPicture(const InputState& input, int pictureHeight, bool stale);
    // Whether a picture drawn since clearSettling showed a field that the
    // next frame shows the other of: that frame differs even from the same plan.
    bool settling() const { return settling_; }
    void clearSettling() { settling_ = false; }

private:
    // The GPU side of one input's pictures.
    struct Slot {
        GpuTex* planes[3] = {nullptr, nullptr, nullptr};
        CompositorTarget converted;
        std::uint64_t counter = 0;
        int format = -1;
        int pictureWidth = 0;  // of the picture the planes hold
        int pictureHeight = 0;
        bool premultiplied = false;
        bool convertRange = true;
        bool hardware = false;  // the planes are views of a hardware picture
        std::uint64_t conversions = 0;

        Slot() = default;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot();
    };

    // The deinterlacing the process program applies to the input's picture.
    int deinterlaceMode(const InputState& input, int pictureHeight, bool stale);

    const FrameContext& frame_;
    Canvas& canvas_;
    std::map<std::string, Slot> slots_;
    bool settling_ = false;
};

}  // namespace kvn
