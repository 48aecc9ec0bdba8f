/*
 * Hands textual options to an FFmpeg encoder and checks which sample formats an encoder accepts.
 */
#include "meetings/media/encoder_options.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

namespace kvn::call {

void applyEncoderOptions(AVCodecContext* context, const std::map<std::string, std::string>& options,
                         AVDictionary** dictionary)
{
    for (const auto& [name, value] : options) {
        void* privateOptions = context ? context->priv_data : nullptr;
        // Both steps must succeed: a known name with a refused value also falls through to the
        // dictionary, as does everything when there is no context.
        if (privateOptions && av_opt_find(privateOptions, name.c_str(), nullptr, 0, 0) &&
            av_opt_set(privateOptions, name.c_str(), value.c_str(), 0) >= 0)
            continue;
        // FFmpeg copies both strings and creates the dictionary at its first entry.
        av_dict_set(dictionary, name.c_str(), value.c_str(), 0);
    }
}

}  // namespace kvn::call

namespace kvn {

bool codecTakesSampleFormat(const AVCodec* encoder, int sampleFormat)
{
    if (!encoder || !encoder->sample_fmts || encoder->sample_fmts[0] == AV_SAMPLE_FMT_NONE)
        return true;
    // The list has no length; AV_SAMPLE_FMT_NONE ends it.
    for (const AVSampleFormat* format = encoder->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
        if (*format == sampleFormat)
            return true;
    return false;
}

}  // namespace kvn
