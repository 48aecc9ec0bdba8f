/*
 * Frees the codec parameters a stream list owns, and turns FFmpeg's error codes into text and
 * string maps into its dictionaries.
 */
#include "outputs/encoder/ffmpeg_text.h"
#include "outputs/encoder/stream_list.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace kvn::enc {

StreamList::~StreamList()
{
    for (StreamInfo& info : streams)
        avcodec_parameters_free(&info.params);
}

std::string ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The caller owns and frees the result; an empty map gives null, FFmpeg's empty dictionary.
AVDictionary* ffmpegDictionary(const std::map<std::string, std::string>& options)
{
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options)
        av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
    return dictionary;
}

}  // namespace kvn::enc
