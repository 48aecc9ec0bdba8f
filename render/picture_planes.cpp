/*
 * Turns a frame's pixel format, size and depth into what its upload and conversion need, keeping
 * no state. InputPictures::upload asks convertFormat first, whose answer also decides the size
 * converted to, then planeLayout for the textures and rangeVector for the convert block.
 * planeLayout and rangeVector must agree on depth: above 8 bits a planar format is sampled from
 * 16-bit textures, so its samples are scaled from 65535 instead of 255.
 */
#include "render/picture_planes.h"

#include "render/gpu.h"
#include "sources/video_frame.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

int shifted(int size, int shift)
{
    shift = std::clamp(shift, 0, 15);
    // Rounds up, so an odd last column or row keeps its chroma: 1919 at shift 1 gives 960.
    return (size + (1 << shift) - 1) >> shift;
}

int halved(int size) { return (size + 1) / 2; }

bool isDeep(const VideoFrame& f) { return f.bitDepth > 8; }

// The premultiplied twin of each straight-alpha format.
struct PremulRow {
    int straight;
    int premultiplied;
};
constexpr PremulRow kPremulTwins[] = {{Rgba, RgbaPremul}, {Bgra, BgraPremul}, {UyvyAlpha, UyvyAlphaPremul}};

}  // namespace

PlaneLayout planeLayout(const VideoFrame& f)
{
    const int w = f.width;
    const int h = f.height;
    switch (f.format) {
    case Nv12:
        return {2, {{{w, h, TextureFormat::R8}, {halved(w), halved(h), TextureFormat::Rg8}}}};
    case I420:
        return {3,
                {{{w, h, TextureFormat::R8},
                  {halved(w), halved(h), TextureFormat::R8},
                  {halved(w), halved(h), TextureFormat::R8}}}};
    case Uyvy:
    case Yuy2:
        return {1, {{{halved(w), h, TextureFormat::Rgba8, true}}}};
    case UyvyAlpha:
    case UyvyAlphaPremul:
        // The alpha plane has one texel a pixel, so unlike the packed plane it may be filtered.
        return {2, {{{halved(w), h, TextureFormat::Rgba8, true}, {w, h, TextureFormat::R8}}}};
    case YuvPlanar: {
        const TextureFormat sample = isDeep(f) ? TextureFormat::R16 : TextureFormat::R8;
        const int cw = shifted(w, f.chromaShiftX);
        const int ch = shifted(h, f.chromaShiftY);
        return {3, {{{w, h, sample}, {cw, ch, sample}, {cw, ch, sample}}}};
    }
    case YuvSemiPlanar: {
        const bool deep = isDeep(f);
        return {2,
                {{{w, h, deep ? TextureFormat::R16 : TextureFormat::R8},
                  {shifted(w, f.chromaShiftX), shifted(h, f.chromaShiftY),
                   deep ? TextureFormat::Rg16 : TextureFormat::Rg8}}}};
    }
    default: // four bytes a pixel
        return {1, {{{w, h, TextureFormat::Rgba8}}}};
    }
}

bool opaquePixelFormat(int pixelFormat)
{
    switch (pixelFormat) {
    case Nv12:
    case I420:
    case Uyvy:
    case Yuy2:
    case YuvPlanar:
    case YuvSemiPlanar:
        return true;
    default:
        return false;
    }
}

bool opaquePicture(const VideoFrame& frame) { return frame.opaque || opaquePixelFormat(frame.format); }

int convertFormat(int pixelFormat, bool premultiplied)
{
    if (premultiplied)
        for (const PremulRow& row : kPremulTwins)
            if (row.straight == pixelFormat)
                return row.premultiplied;
    return pixelFormat;
}

std::array<float, 4> rangeVector(const VideoFrame& f, bool convertYuvRange)
{
    const bool wide = f.format == YuvPlanar || f.format == YuvSemiPlanar;
    const int bits = wide ? std::clamp(f.bitDepth, 8, 16) : 8;
    double g = 255;
    double scale = 1;
    if (wide && bits > 8) {
        g = 65535;
        if (f.msbAligned)
            scale = std::ldexp(1.0, 16 - bits);
    }
    // The code value a sample of 1.0 stands for: 65535 with 10 bits held low, about 1023.98 (65535
    // / 64) with them held high.
    g /= scale;
    const double top = std::ldexp(1.0, bits) - 1;
    // Codes are spread over their whole range; the chroma offset puts the middle code (128 of 255)
    // at 0.
    if (f.fullRange || !convertYuvRange)
        return {float(g / top), 0.0f, float(g / top), float(-std::ldexp(1.0, bits - 1) / top)};
    const double unit = std::ldexp(1.0, bits - 8);
    // Limited range at 8 bits: code 16 gives 16/219 - 16/219 = 0, and code 235 gives 1.
    return {float(g / (unit * 219)), float(-16.0 / 219), float(g / (unit * 224)), float(-128.0 / 224)};
}

}  // namespace kvn
