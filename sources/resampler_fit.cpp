/*
 * Rebuilds an audio resampler when a frame no longer matches the input it was made for. The output
 * settings are read back from the old resampler's own options, so callers keep only the input
 * description. Resampler and description change together, and only after the new resampler has
 * initialised.
 */
#include "sources/resampler_fit.h"

#include <cstdint>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kvn {

namespace {

// More than any layout FFmpeg names: a frame claiming more is no sound.
constexpr int kMostChannels = 64;

}  // namespace

bool fitResampler(SwrContext*& resampler, ResamplerInput& input, const AVFrame& frame)
{
    if (!resampler)
        return false;
    const int channels = frame.ch_layout.nb_channels;
    if (frame.format == input.format && frame.sample_rate == input.rate && channels == input.channels)
        return true;
    if (channels < 1 || channels > kMostChannels || frame.sample_rate <= 0 || frame.format < 0 ||
        frame.format >= AV_SAMPLE_FMT_NB)
        return false;
    AVChannelLayout out{};
    AVChannelLayout in{};
    AVSampleFormat outFormat = AV_SAMPLE_FMT_NONE;
    std::int64_t outRate = 0;
    // The layout is read last, so a failure of the earlier reads returns before `out` holds
    // anything.
    if (av_opt_get_sample_fmt(resampler, "out_sample_fmt", 0, &outFormat) < 0 ||
        av_opt_get_int(resampler, "out_sample_rate", 0, &outRate) < 0 || outRate <= 0 ||
        av_opt_get_chlayout(resampler, "out_chlayout", 0, &out) < 0)
        return false;
    // A frame that gives only a channel count gets FFmpeg's default layout for it, e.g. stereo for
    // 2.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&in, &frame.ch_layout) < 0)
        av_channel_layout_default(&in, channels);
    SwrContext* made = nullptr;
    const bool ok = swr_alloc_set_opts2(&made, &out, outFormat, int(outRate), &in, AVSampleFormat(frame.format),
                                        frame.sample_rate, 0, nullptr) >= 0 &&
                    swr_init(made) >= 0;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (!ok) {
        // The caller's resampler is still untouched here, so later frames of the old input keep
        // passing.
        swr_free(&made);
        return false;
    }
    swr_free(&resampler);
    resampler = made;
    input = {frame.format, frame.sample_rate, channels};
    return true;
}

}  // namespace kvn
