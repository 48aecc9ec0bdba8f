// The encoder helpers shared with the guest calls: options set privately
// where the encoder knows them, the rest left for the opening call; and
// which sample formats an encoder takes.
#include "meetings/media/encoder_options.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

namespace kvn {
namespace {

TEST(EncoderOptions, PrivateWhereKnownElseTheDictionary)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        GTEST_SKIP() << "no libx264";
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVDictionary* dictionary = nullptr;
    call::applyEncoderOptions(context,
                              {{"preset", "veryfast"}, {"tune", "no-such-tune"}, {"g", "50"}, {"unheard-of", "1"}},
                              &dictionary);
    uint8_t* preset = nullptr;
    ASSERT_GE(av_opt_get(context->priv_data, "preset", 0, &preset), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(preset), "veryfast");
    av_free(preset);
    // "tune" is x264's own but its value is only checked when opening: set;
    // "g" is a generic context option and "unheard-of" nobody's: both go on.
    EXPECT_EQ(av_dict_get(dictionary, "tune", nullptr, 0), nullptr);
    ASSERT_NE(av_dict_get(dictionary, "g", nullptr, 0), nullptr);
    EXPECT_STREQ(av_dict_get(dictionary, "unheard-of", nullptr, 0)->value, "1");
    EXPECT_EQ(av_dict_count(dictionary), 2);
    av_dict_free(&dictionary);
    avcodec_free_context(&context);

    AVDictionary* all = nullptr;
    call::applyEncoderOptions(nullptr, {{"a", "1"}}, &all);  // no context: everything to the dictionary
    EXPECT_EQ(av_dict_count(all), 1);
    av_dict_free(&all);
}

TEST(EncoderOptions, SampleFormatsAnEncoderTakes)
{
    const AVCodec* opus = avcodec_find_encoder_by_name("libopus");
    const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);  // reports no sample formats
    if (!opus)
        GTEST_SKIP() << "no libopus";
    EXPECT_TRUE(codecTakesSampleFormat(opus, AV_SAMPLE_FMT_FLT));
    EXPECT_TRUE(codecTakesSampleFormat(opus, AV_SAMPLE_FMT_S16));
    EXPECT_FALSE(codecTakesSampleFormat(opus, AV_SAMPLE_FMT_DBLP));
    EXPECT_TRUE(codecTakesSampleFormat(png, AV_SAMPLE_FMT_DBLP));
}

}  // namespace
}  // namespace kvn
