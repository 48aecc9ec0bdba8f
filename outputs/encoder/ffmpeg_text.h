#pragma once
#include <map>
#include <string>

struct AVDictionary;

namespace kvn::enc {

// FFmpeg's text for an error code (av_strerror).
std::string ffmpegErrorText(int code);

// The options as FFmpeg's dictionary (null when empty); the caller frees it.
AVDictionary* ffmpegDictionary(const std::map<std::string, std::string>& options);

}  // namespace kvn::enc
