#pragma once
// What the test hook writes for outside judges: a picture as PNG.
#include <string>

struct AVFrame;

namespace kvn::telemost {

// The picture as an RGB PNG; false with the reason in `error`.
bool savePng(const AVFrame& picture, const std::string& path, std::string& error);

}  // namespace kvn::telemost
