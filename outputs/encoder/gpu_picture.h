#pragma once
// What the encoders do with a GPU picture of a capture (an NV12 picture in
// CUDA memory). This build has no CUDA interop: captures come as CPU
// read-backs, and both calls report failure, so such a picture is skipped.
#include <cstdint>
#include <vector>

struct AVFrame;

namespace kvn::enc {

struct CapturedFrame;

// Copies both planes into a CUDA frame of the encoder's pool.
bool copyGpuPicture(const CapturedFrame& picture, AVFrame* cudaFrame);
// Packed NV12 (stride = width) into `pixels`.
bool downloadGpuPicture(const CapturedFrame& picture, std::vector<std::uint8_t>& pixels);

}  // namespace kvn::enc
