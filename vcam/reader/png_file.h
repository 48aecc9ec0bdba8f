#pragma once
// One BGR24 picture (rows top-down, no padding) written as an RGB PNG file
// through libavcodec's PNG encoder. False, with the reason, on failure.
#include <cstdint>
#include <string>

namespace softcam {

bool writePng(const std::string& path, const std::uint8_t* bgr, int width, int height, std::string* error);

}  // namespace softcam
