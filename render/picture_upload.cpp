// Input pictures onto the GPU: their planes uploaded as they are and turned
// into premultiplied RGBA by the convert program, only when they changed.
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/input_pictures.h"
#include "render/picture_planes.h"
#include "render/render_plan.h"
#include "render/shader_blocks.h"
#include "sources/video_frame.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Fills the planes from the picture (`wasHardware`: they hold views of a
// hardware picture now); false leaves the frame without a texture.
bool loadPlanes(Gpu& gpu, GpuTex* (&planes)[3], bool wasHardware, const std::shared_ptr<const VideoFrame>& picture,
                const PlaneLayout& layout, bool hardware)
{
    const VideoFrame& f = *picture;
    for (int i = 0; i < 3; ++i) {
        GpuTex*& plane = planes[i];
        if (i >= layout.count || hardware || hardware != wasHardware)
            releaseTexture(plane);
        if (i >= layout.count)
            continue;
        const PlaneTexture& want = layout.planes[i];
        if (hardware) {
            plane = gpu.surfacePlane(f.pixelBuffer, i, want.format);
            if (!plane)
                return false;
            continue;
        }
        if (!plane || plane->width != want.width || plane->height != want.height || plane->format != want.format) {
            releaseTexture(plane);
            plane = gpu.newTexture(want.width, want.height, want.format, false);
            if (!plane)
                return false;
        }
        plane->nearest = want.nearest;
        if (f.cudaContext) {
            if (!gpu.copyCuda(plane, f.cudaContext, f.planes[i], f.strides[i]))
                return false;
        } else {
            gpu.upload(plane, f.planes[i], f.strides[i], picture);
        }
    }
    return true;
}

// Formats whose conversion premultiplies: filtered before it, the colours
// of transparent pixels would bleed into their neighbours.
bool straightAlpha(int convertFormat)
{
    return convertFormat == Rgba || convertFormat == Bgra || convertFormat == UyvyAlpha;
}

}  // namespace

std::array<int, 2> conversionSize(int pictureWidth, int pictureHeight, DrawnSize drawn)
{
    // A hundredth of a pixel beyond a whole one counts as that one: zooms
    // held as floats place a fifth of 1920 at 384.000006.
    const auto side = [](double wanted, int most) {
        return !(wanted < most) ? most : std::clamp(int(std::ceil(wanted - 0.01)), 1, most);
    };
    return {side(drawn.width, pictureWidth), side(drawn.height, pictureHeight)};
}

InputPictures::Slot::~Slot()
{
    for (GpuTex*& plane : planes)
        releaseTexture(plane);
}

InputPictures::InputPictures(const FrameContext& frame, Canvas& canvas) : frame_(frame), canvas_(canvas) {}

InputPictures::~InputPictures() = default;

std::optional<std::uint64_t> InputPictures::conversions(const std::string& key) const
{
    const auto it = slots_.find(key);
    return it != slots_.end() ? std::optional(it->second.conversions) : std::nullopt;
}

void InputPictures::forgetAbsent(const FrameState& state)
{
    std::erase_if(slots_, [&](const auto& slot) { return !state.feeds.count(slot.first); });
}

GpuTex* InputPictures::converted(const std::string& key) const
{
    const auto it = slots_.find(key);
    return it != slots_.end() ? it->second.converted.texture : nullptr;
}

GpuTex* InputPictures::upload(const std::string& key, const FeedSnapshot& entry, bool premultiplied, DrawnSize drawn)
{
    Gpu* gpu = Gpu::instance();
    const auto& picture = entry.picture;
    if (!gpu || !picture || picture->width <= 0 || picture->height <= 0)
        return nullptr;
    const VideoFrame& f = *picture;
    const bool convertRange = frame_.settings().convertYuvRange;
    const int format = convertFormat(f.format, premultiplied);
    const std::array<int, 2> wanted =
        conversionSize(f.width, f.height, straightAlpha(format) ? kPictureSize : drawn);
    Slot& slot = slots_[key];
    const bool planesHold = slot.converted.texture && slot.counter == entry.counter && slot.format == f.format
                            && slot.pictureWidth == f.width && slot.pictureHeight == f.height;
    // A paused source shows the picture converted last, whatever it hands on.
    const bool standing = (planesHold || (slot.converted.texture && entry.paused))
                          && slot.premultiplied == premultiplied && slot.convertRange == convertRange;
    if (standing && slot.converted.width >= wanted[0] && slot.converted.height >= wanted[1])
        return slot.converted.texture;

    // Drawings of this frame may already show the standing picture at its
    // size: converted again, it is never smaller.
    std::array<int, 2> size = wanted;
    if (standing)
        size = {std::clamp(slot.converted.width, size[0], f.width),
                std::clamp(slot.converted.height, size[1], f.height)};
    const bool hardware = f.pixelBuffer && gpu->cudaSurfaces();
    if (!planesHold || slot.hardware != hardware) {
        if (!loadPlanes(*gpu, slot.planes, slot.hardware, picture, planeLayout(f), hardware))
            return nullptr;
        slot.hardware = hardware;
    }

    if (!slot.converted.texture || slot.converted.width != size[0] || slot.converted.height != size[1])
        Gpu::makeTarget(slot.converted, size[0], size[1], TextureFormat::Rgba8);
    if (!slot.converted.texture)
        return nullptr;
    Gpu::beginTargetPass(slot.converted, false, {0, 0, 0, 0});  // the conversion replaces every pixel
    const auto range = rangeVector(f, convertRange);
    ConvertBlock block{};
    std::copy(range.begin(), range.end(), block.range);
    block.format = format;
    block.colorMatrix = f.colourSpace;
    block.flip = f.topDown ? 1 : 0;
    block.width = float(f.width);
    const GpuQuad quad = quadOf(canvas_.pixelTransform(0, 0, size[0], size[1], size[0], size[1]));
    gpu->draw(GpuProgram::Convert, quad, &block, int(sizeof block), Gpu::Textures(slot.planes, 3), false, std::nullopt);
    ++slot.conversions;
    slot.converted.texture->opaque = opaquePicture(f);
    slot.counter = entry.counter;
    slot.format = f.format;
    slot.pictureWidth = f.width;
    slot.pictureHeight = f.height;
    slot.premultiplied = premultiplied;
    slot.convertRange = convertRange;
    return slot.converted.texture;
}

}  // namespace kvn
