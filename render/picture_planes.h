#pragma once
// How a picture of each pixel format goes onto the GPU: its plane textures,
// the convert program's format number and its range vector.
#include "render/gpu_types.h"

#include <array>

namespace kvn {

struct VideoFrame;

struct PlaneTexture {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::Rgba8;
    bool nearest = false; // packed 4:2:2: one texel holds two pixels, never filter across them
};

struct PlaneLayout {
    int count = 0;
    std::array<PlaneTexture, 3> planes;
};

PlaneLayout planeLayout(const VideoFrame& frame);

// Whether pictures of the pixel format are opaque (formats without alpha).
bool opaquePixelFormat(int pixelFormat);
// Whether the picture is: of such a format, or one its producer found opaque.
bool opaquePicture(const VideoFrame& frame);

// The convert program's u_format: the pixel format, or its premultiplied twin
// when the input says its straight-alpha pictures are premultiplied already.
int convertFormat(int pixelFormat, bool premultiplied);

// (luma scale, luma offset, chroma scale, chroma offset) taking the sampled
// values to 0..1 luma and -0.5..0.5 chroma.
std::array<float, 4> rangeVector(const VideoFrame& frame, bool convertYuvRange);

}  // namespace kvn
