// A guest's decoded pictures take the colours a meeting's and a file's do:
// one converter, one rule (the stream's tags; untagged, BT.709 from 720
// lines and BT.601 below).
#include "meetings/call/decoded_frame.h"
#include "meetings/common/input_binding.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace kvn::call {
namespace {

TEST(CallPictures, TheColourRuleOfMeetingsAndFiles)
{
    const struct {
        int height;
        AVColorSpace tag;
        int colourSpace;
    } cases[] = {
        {720, AVCOL_SPC_UNSPECIFIED, 709},
        {1080, AVCOL_SPC_UNSPECIFIED, 709},
        {360, AVCOL_SPC_UNSPECIFIED, 601},
        {360, AVCOL_SPC_BT709, 709},
        {720, AVCOL_SPC_SMPTE170M, 601},
    };
    ScalerCache scalers;
    for (const auto& c : cases) {
        AVFrame* picture = av_frame_alloc();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = c.height * 16 / 9;
        picture->height = c.height;
        picture->colorspace = c.tag;
        ASSERT_EQ(av_frame_get_buffer(picture, 0), 0);
        const FramePtr guest = toFrame(picture, scalers);
        const FramePtr participant = meeting::toFrame(picture);
        ASSERT_TRUE(guest && participant);
        EXPECT_EQ(guest->colourSpace, c.colourSpace) << c.height << " lines, tag " << c.tag;
        EXPECT_EQ(participant->colourSpace, c.colourSpace) << c.height << " lines, tag " << c.tag;
        EXPECT_EQ(guest->planes[0], picture->data[0]) << "wrapped without a copy";
        av_frame_free(&picture);
    }
}

}  // namespace
}  // namespace kvn::call
