/*
 * Turns the plug-in's 16-bit blocks into 48 kHz stereo float with libswresample. convert() finds
 * the stream's converter, renews its resampler if the format changed, copies the samples to an
 * aligned buffer and resamples them into the stream's own output. The aligned buffer is shared by
 * all streams, so calls on one object must not overlap. Converters stay in the map until the
 * object is destroyed.
 */
#include "meetings/zoom/audio_converters.h"

#include "meetings/zoom/plugin_protocol.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace kvn::zoom {

namespace {

constexpr int kOutputRate = 48000;

SwrContext* makeResampler(int rate, int channels)
{
    AVChannelLayout in{};
    AVChannelLayout out{};
    av_channel_layout_default(&in, channels);
    av_channel_layout_default(&out, 2);
    SwrContext* context = nullptr;
    const int made = swr_alloc_set_opts2(&context, &out, AV_SAMPLE_FMT_FLT, kOutputRate, &in, AV_SAMPLE_FMT_S16,
                                         rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    // A mono voice goes to both sides at its own level (the resampler's own
    // matrix takes it down by 3 dB).
    static const double kBothSides[2] = {1.0, 1.0};
    // The matrix has to be set between allocation and swr_init(). Its stride is 1, as each of the
    // two output rows has one input column. Any failing step frees the context and gives null.
    if (made < 0 || !context || (channels == 1 && swr_set_matrix(context, kBothSides, 1) < 0) ||
        swr_init(context) < 0) {
        swr_free(&context);
        return nullptr;
    }
    return context;
}

}  // namespace

struct AudioConverters::Converter {
    SwrContext* resampler = nullptr;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::vector<float> output;

    ~Converter() { swr_free(&resampler); }
};

AudioConverters::AudioConverters() = default;
// Defined here, where Converter is complete; the header only declares it, and unique_ptr cannot
// delete an incomplete type.
AudioConverters::~AudioConverters() = default;

std::span<const float> AudioConverters::convert(const AudioBlock& block)
{
    std::unique_ptr<Converter>& slot = converters_[block.stream];
    if (!slot)
        slot = std::make_unique<Converter>();
    Converter& c = *slot;
    // Rate and channels are recorded only after a resampler was made. A change of format discards
    // whatever the old resampler still held back.
    if (!c.resampler || c.rate != block.rate || c.channels != block.channels) {
        swr_free(&c.resampler);
        c.resampler = makeResampler(int(block.rate), int(block.channels));
        if (!c.resampler)
            return {};
        ++made_;
        c.rate = block.rate;
        c.channels = block.channels;
    }
    // The payload's samples may sit at an odd address.
    const std::size_t samples = block.frames * block.channels;
    if (aligned_.size() < samples)
        aligned_.resize(samples);
    std::memcpy(aligned_.data(), block.sampleBytes, samples * sizeof(std::int16_t));
    // An upper bound that includes samples held back earlier; an error is negative and counts as
    // no room. 480 frames at 32 kHz come to about 720 at 48 kHz, so at least 1440 floats.
    const int estimate = swr_get_out_samples(c.resampler, int(block.frames));
    const std::size_t room = std::size_t(std::max(estimate, 0));
    if (c.output.size() < room * 2)
        c.output.resize(room * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(c.output.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(aligned_.data());
    const int converted = swr_convert(c.resampler, &out, int(room), &in, int(block.frames));
    if (converted <= 0)
        return {};
    // swr_convert() counts frames, and each frame is two floats. The span points into the stream's
    // buffer, which a later call overwrites or may move when it grows.
    return {c.output.data(), std::size_t(converted) * 2};
}

}  // namespace kvn::zoom
