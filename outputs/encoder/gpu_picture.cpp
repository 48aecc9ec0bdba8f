#include "outputs/encoder/gpu_picture.h"
#include "outputs/encoder/encoder_params.h"

namespace kvn::enc {

// Without CUDA interop the compositor makes no capture surfaces, so no
// picture reaches these with a GPU frame; they fail rather than guess.
bool copyGpuPicture(const CapturedFrame&, AVFrame*) { return false; }
bool downloadGpuPicture(const CapturedFrame&, std::vector<std::uint8_t>&) { return false; }

}  // namespace kvn::enc
