#pragma once
// The kinds the GPU device is asked for by name: texture formats and the
// fixed programs. Their numbers are what the back ends index their tables by.
#include <cstddef>
#include <cstdint>

namespace kvn {

// Texture formats. A number outside the list (a texture made by another
// party) counts as RGBA8 everywhere.
enum class TextureFormat : std::int32_t { Rgba8 = 0, R8 = 1, Rg8 = 2, R16 = 3, Rg16 = 4 };

// Bytes per pixel of a texture format.
int gpuBytesPerPixel(TextureFormat format);

// The fixed programs: each pairs the vertex stage "quad" with one fragment stage.
enum class GpuProgram : int { Convert = 0, Process = 1, Blit = 2, Transition = 3, Blur = 4, Lut = 5, Yuv = 6 };
inline constexpr std::size_t kGpuProgramCount = 7;

// Fragment stage name of a program ("convert", ...) and how many textures it
// samples; "" and 0 for a number outside the list.
const char* gpuProgramName(GpuProgram program);
int gpuProgramTextures(GpuProgram program);

}  // namespace kvn
