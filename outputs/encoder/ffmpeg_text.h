#pragma once
#include <string>

namespace kvn::enc {

// FFmpeg's text for an error code (av_strerror).
std::string ffmpegErrorText(int code);

}  // namespace kvn::enc
