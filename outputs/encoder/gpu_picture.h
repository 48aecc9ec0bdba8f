#pragma once
// What the encoders do with a GPU picture of a capture: an NV12 capture
// surface in CUDA memory (render/gl/cuda_gl.h), held by the picture until
// the encoder lets go of it. Encode thread.
#include <cstdint>
#include <vector>

struct AVFrame;

namespace kvn::enc {

struct CapturedFrame;

// Copies both planes into a CUDA frame of the encoder's pool (same size);
// false for anything else or a failed copy.
bool copyGpuPicture(const CapturedFrame& picture, AVFrame* cudaFrame);
// Packed NV12 (stride = width) into `pixels`.
bool downloadGpuPicture(const CapturedFrame& picture, std::vector<std::uint8_t>& pixels);

}  // namespace kvn::enc
