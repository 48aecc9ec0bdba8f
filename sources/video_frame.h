#pragma once
// One picture as producers hand it to the compositor: always shared as a
// pointer to const and never changed after delivery.
#include <cstdint>
#include <memory>

namespace kvn {

enum PixFmt : std::int32_t {
    Rgba = 0,            // R, G, B, A; straight alpha
    RgbaPremul = 1,      // R, G, B, A; premultiplied
    Bgra = 2,            // B, G, R, A; straight alpha
    Nv12 = 3,            // Y; interleaved U, V at half width and height
    I420 = 4,            // Y, U, V; chroma at half width and height
    Uyvy = 5,            // 4:2:2, U0 Y0 V0 Y1 per pixel pair
    Yuy2 = 6,            // 4:2:2, Y0 U0 Y1 V0 per pixel pair
    BgraPremul = 7,      // B, G, R, A; premultiplied
    UyvyAlpha = 8,       // Uyvy plus one alpha byte a pixel; straight
    YuvPlanar = 9,       // Y, U, V of 8 to 16 bits, chroma shifted
    YuvSemiPlanar = 10,  // Y; interleaved U, V of 8 to 16 bits, chroma shifted
    UyvyAlphaPremul = 11 // as UyvyAlpha, premultiplied
};

struct VideoFrame {
    std::int32_t format = Rgba;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    std::int32_t strides[3] = {0, 0, 0};
    std::int64_t ptsUs = 0;
    bool fullRange = false;       // YUV samples use 0-255 (else video range)
    std::int32_t colourSpace = 709; // 709, 601 or 2020
    std::int32_t bitDepth = 8;    // formats 9 and 10
    bool msbAligned = false;      // samples above 8 bits sit in the high bits
    std::int32_t chromaShiftX = 1;
    std::int32_t chromaShiftY = 1;
    void* pixelBuffer = nullptr;  // a native picture handle the GPU may use directly
    void* cudaContext = nullptr;  // set when the planes are CUDA device memory
    bool topDown = true;          // false: rows are stored bottom first
    std::shared_ptr<void> owner;       // keeps the pixel memory alive
};

}  // namespace kvn
