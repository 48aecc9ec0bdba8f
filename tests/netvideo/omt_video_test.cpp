// How received OMT pictures become the input's pictures, by codec and flags;
// what is refused; the colour space a frame stands for.
#include "devices/netvideo/omt_video.h"

#include <gtest/gtest.h>
#include <vector>

namespace kvn::omt {
namespace {

// The frame only borrows its bytes: Data points into the caller's vector, which must outlive the
// frame and not be resized while it is in use. DataLength is the whole vector, so a test gets a
// short frame by asking for more lines than the vector holds.
MediaFrame frameOf(std::int32_t codec, int width, int height, int stride, int flags, std::vector<std::uint8_t>& data)
{
    MediaFrame frame;
    frame.Type = FrameVideo;
    frame.Codec = codec;
    frame.Width = width;
    frame.Height = height;
    frame.Stride = stride;
    frame.Flags = flags;
    frame.Data = data.data();
    frame.DataLength = int(data.size());
    return frame;
}

TEST(OmtPictures, FourByteCodecsKeepOrSetTheirAlphaByTheFlags)
{
    struct Case {
        std::int32_t codec;
        int flags;
        PixFmt format;
        int alpha;
    };
    // Alpha bytes are 77 in the data, so 255 in the result shows that they were overwritten. BGRX
    // is made opaque even when the alpha flag is set, and the premultiplied format needs both
    // flags.
    const Case cases[] = {
        {codecs::BGRA, 0, Bgra, 255},
        {codecs::BGRA, VideoPremultiplied, Bgra, 255},  // premultiplied without alpha: opaque
        {codecs::BGRA, VideoAlpha, Bgra, 77},
        {codecs::BGRA, VideoAlpha | VideoPremultiplied, BgraPremul, 77},
        {codecs::BGRX, VideoAlpha, Bgra, 255},
    };
    for (const Case& c : cases) {
        // Two pixels a row in rows of 12 bytes (4 bytes of padding), two rows.
        std::vector<std::uint8_t> data{1, 2, 3, 77, 4, 5, 6, 77, 0xEE, 0xEE, 0xEE, 0xEE,
                                       7, 8, 9, 77, 10, 11, 12, 77, 0xEE, 0xEE, 0xEE, 0xEE};
        const std::shared_ptr<VideoFrame> picture = copyPicture(frameOf(c.codec, 2, 2, 12, c.flags, data));
        ASSERT_TRUE(picture) << c.flags;
        EXPECT_EQ(picture->format, c.format) << c.flags;
        // The second row shows whether the padding was skipped. It starts at byte 12 of the data
        // but at strides[0] of the picture; a copy taking rows as 8 bytes apart would begin it
        // with 0xEE.
        const std::uint8_t* second = picture->planes[0] + picture->strides[0];
        EXPECT_EQ(std::vector<std::uint8_t>(second, second + 8),
                  (std::vector<std::uint8_t>{7, 8, 9, std::uint8_t(c.alpha), 10, 11, 12, std::uint8_t(c.alpha)}))
            << "codec flags " << c.flags;
    }
}

TEST(OmtPictures, UyvaCarriesItsAlphaPlaneAndMustBeWhole)
{
    // 4 x 2: UYVY rows of 8 bytes (stride 0: no padding), then 4 alpha bytes a row.
    std::vector<std::uint8_t> data(2 * (8 + 4));
    // Each byte holds its own offset, so a value tells where it came from: UYVY is 0 to 15, alpha
    // 16 to 23, and the second alpha row therefore 20 to 23.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i);
    MediaFrame frame = frameOf(codecs::UYVA, 4, 2, 0, VideoAlpha, data);
    const std::shared_ptr<VideoFrame> picture = copyPicture(frame);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format, UyvyAlpha);
    EXPECT_EQ(picture->planes[0][picture->strides[0]], 8) << "the second UYVY row";
    EXPECT_EQ(std::vector<std::uint8_t>(picture->planes[1] + picture->strides[1], picture->planes[1] + picture->strides[1] + 4),
              (std::vector<std::uint8_t>{20, 21, 22, 23}))
        << "the second alpha row";

    // The 24 bytes are exactly 2 x (8 + 4), so one byte less is already refused rather than copied
    // in part.
    frame.DataLength -= 1;  // below height x (stride + width)
    EXPECT_FALSE(copyPicture(frame));
}

TEST(OmtPictures, WhatIsNotTaken)
{
    // 64 bytes are enough for 4 x 2 pixels even at four bytes each (32), so a refusal below comes
    // from the reason given beside it and not from a lack of data. Only the 4 x 5 BGRA picture, at
    // 80 bytes, is too long.
    std::vector<std::uint8_t> data(64, 1);
    EXPECT_FALSE(copyPicture(frameOf(codecs::FPA1, 4, 2, 0, 0, data))) << "not a picture codec";
    EXPECT_FALSE(copyPicture(frameOf(fourcc('P', '2', '1', '6'), 4, 2, 0, 0, data))) << "16-bit";
    EXPECT_FALSE(copyPicture(frameOf(codecs::UYVY, 0, 2, 0, 0, data))) << "no width";
    EXPECT_FALSE(copyPicture(frameOf(codecs::BGRA, 4, 5, 0, 0, data))) << "shorter than 4 x 5 x 4";
    EXPECT_FALSE(copyPicture(frameOf(codecs::BGRA, 4, 2, 8, 0, data))) << "a stride below a row";
    MediaFrame none = frameOf(codecs::UYVY, 4, 2, 0, 0, data);
    none.Data = nullptr;
    EXPECT_FALSE(copyPicture(none)) << "no data";
    // The same size and data are accepted once nothing is wrong. Stride 0 becomes the packed row,
    // 4 pixels x 2 bytes = 8.
    const std::shared_ptr<VideoFrame> uyvy = copyPicture(frameOf(codecs::UYVY, 4, 2, 0, 0, data));
    ASSERT_TRUE(uyvy);
    EXPECT_EQ(std::tuple(uyvy->format, uyvy->strides[0]), std::tuple(std::int32_t(Uyvy), 8));
}

TEST(OmtPictures, ColourSpaceAsSaidElseByTheLines)
{
    struct Case {
        int height;
        int said;
        int colourSpace;
    };
    // A stated 601 or 709 wins over the line count, as 601 at 1080 lines shows. With 0 the lines
    // decide: 720 gives 709 and 576 gives 601. A stated 2020 is not passed on; at 720 lines it
    // gives 709.
    for (const Case c : {Case{720, 0, 709}, Case{720, 2020, 709}, Case{576, 0, 601}, Case{1080, 601, 601},
                         Case{480, 709, 709}}) {
        MediaFrame frame;
        frame.Height = c.height;
        frame.ColorSpace = c.said;
        EXPECT_EQ(colourSpaceOf(frame), c.colourSpace) << c.height << " lines, " << c.said;
    }
}

}  // namespace
}  // namespace kvn::omt
