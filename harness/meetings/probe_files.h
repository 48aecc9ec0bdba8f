#pragma once
// What the test hook writes for outside judges: a picture as PNG, sound
// as a 16-bit WAV file.
#include <string>
#include <vector>

struct AVFrame;

namespace kvn::telemost {

// The picture as an RGB PNG; false with the reason in `error`.
bool savePng(const AVFrame& picture, const std::string& path, std::string& error);
// Interleaved stereo float at 48 kHz as 16-bit PCM; false with the reason.
bool saveWav(const std::vector<float>& samples, const std::string& path, std::string& error);

}  // namespace kvn::telemost
