// Input pictures of every pixel format come out of the upload as
// premultiplied RGBA with their bottom line first.
#include "gpu_fixture.h"
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/input_pictures.h"
#include "test_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kvn::test {

namespace {

// Signed ints, so differences can go below zero, and opaque by default, so most expected colours
// need just three numbers.
struct Rgb {
    int r, g, b, a = 255;
};

::testing::AssertionResult near(const Rgba8& got, const Rgb& want)
{
    // A colour rounded to 8-bit codes doesn't come back exactly: kRed709 decodes to a green of
    // about 0.6 instead of 0. Two steps per channel absorb that and the rounding of the target.
    if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2
        && std::abs(got.a - want.a) <= 2)
        return ::testing::AssertionSuccess();
    // Reports both colours, since a bare EXPECT_TRUE would say only that the result was false.
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                         << ") want (" << want.r << ", " << want.g << ", " << want.b << ", "
                                         << want.a << ")";
}

class PictureUploadTest : public BackendTest {
protected:
    // Uploads the picture as a new input and reads the converted picture back.
    QByteArray convert(const std::shared_ptr<VideoFrame>& picture, bool premultiplied = false)
    {
        // A fresh key for each picture: the feed counter is always 1 here, and a known key with an
        // unchanged counter would return the earlier conversion.
        const std::string key = "in" + std::to_string(++inputs);
        GpuTex* tex = pictures.upload(key, {.picture = picture, .counter = 1}, premultiplied);
        // A refused upload becomes an empty array, which the size checks in the tests catch before
        // a pixel is read from it.
        return tex ? read(tex) : QByteArray();
    }

    FrameContext frame;
    Canvas canvas;
    // Declared after frame and canvas because it is built from them: members are constructed in
    // the order of declaration and destroyed in reverse.
    InputPictures pictures{frame, canvas};
    int inputs = 0;
};

// Video-range codes of BT.709 colours, and their full-range forms.
constexpr Yuva kWhite{235, 128, 128};
constexpr Yuva kBlack{16, 128, 128};
// Red in BT.709 has luma 0.2126, so Y is 16 + 219 * 0.2126, about 63. Cb comes to about 102, and
// Cr reaches its upper end, 128 + 112 = 240.
constexpr Yuva kRed709{63, 102, 240};
constexpr Yuva kFullWhite{255, 128, 128};
constexpr Yuva kFullBlack{0, 128, 128};

// One conversion and the colour it must give. Where a test runs the same colours through a list of
// formats, the format field here is not read.
struct YuvCase {
    const char* name;
    int format;
    int bitDepth;
    bool msbAligned;
    bool fullRange;
    int colourSpace;
    Yuva colour; // 8-bit codes, widened to the bit depth
    Rgb want;
};

// Shifts the codes up as deeper video does: 235 becomes 940 and 16 becomes 64 in 10 bits. Alpha
// stays as it is. The depth must be at least 8, or the shift would be negative.
Yuva widened(Yuva c, int bits)
{
    const int s = bits - 8;
    return {c.y << s, c.u << s, c.v << s, c.a};
}

}  // namespace

TEST_P(PictureUploadTest, EveryYuvFormatConvertsToRgbForVideoAndFullRange)
{
    const int formats[] = {Nv12, I420, Uyvy, Yuy2, UyvyAlpha, YuvPlanar, YuvSemiPlanar};
    // The same red has different codes in each colour space, which is what tells the matrices
    // apart: the BT.601 codes put through the BT.709 matrix would give a green of about 24, far
    // outside the tolerance.
    const YuvCase colours[] = {
        {"white", 0, 8, false, false, 709, kWhite, {255, 255, 255}},
        {"black", 0, 8, false, false, 709, kBlack, {0, 0, 0}},
        {"red 709", 0, 8, false, false, 709, kRed709, {255, 0, 0}},
        {"red 601", 0, 8, false, false, 601, {81, 90, 240}, {255, 0, 0}},
        {"red 2020", 0, 8, false, false, 2020, {74, 97, 240}, {255, 0, 0}},
        {"full white", 0, 8, false, true, 709, kFullWhite, {255, 255, 255}},
        {"full black", 0, 8, false, true, 709, kFullBlack, {0, 0, 0}},
    };
    for (int format : formats)
        for (const YuvCase& c : colours) {
            // Odd in both directions, so the last column and line have just part of a chroma
            // sample or packed pair to themselves, and plane sizes have to be rounded up.
            auto picture = yuvPicture(format, 7, 5, c.colour);
            picture->fullRange = c.fullRange;
            picture->colourSpace = c.colourSpace;
            const QByteArray px = convert(picture);
            // Fatal, because the pixel reads below would otherwise run past a short or empty
            // result.
            ASSERT_EQ(px.size(), 7 * 5 * 4) << "format " << format;
            // The first pixel, the last one and the middle, so that an error at the odd edges
            // shows as well as one in the matrix.
            for (auto [x, y] : {std::pair{0, 0}, {6, 4}, {3, 2}})
                EXPECT_TRUE(near(pixelAt(px, 7, x, y), c.want)) << "format " << format << ", " << c.name;
        }
}

TEST_P(PictureUploadTest, DeepYuvMapsItsCodeRangeToBlackAndWhite)
{
    const YuvCase cases[] = {
        {"10-bit planar", YuvPlanar, 10, false, false, 709, kWhite, {255, 255, 255}},
        {"10-bit planar black", YuvPlanar, 10, false, false, 709, kBlack, {0, 0, 0}},
        {"10-bit planar high bits", YuvPlanar, 10, true, false, 709, kWhite, {255, 255, 255}},
        {"10-bit planar high bits black", YuvPlanar, 10, true, false, 709, kBlack, {0, 0, 0}},
        {"10-bit semi-planar high bits", YuvSemiPlanar, 10, true, false, 709, kRed709, {255, 0, 0}},
        {"12-bit semi-planar", YuvSemiPlanar, 12, false, false, 709, kWhite, {255, 255, 255}},
        {"10-bit full range", YuvPlanar, 10, false, true, 709, kFullWhite, {255, 255, 255}},
        {"16-bit full range", YuvSemiPlanar, 16, false, true, 709, kFullBlack, {0, 0, 0}},
    };
    for (const YuvCase& c : cases) {
        Yuva codes = widened(c.colour, c.bitDepth);
        // Shifting 255 by two gives 1020, while the top 10-bit code is 1023. Video-range white
        // needs no such step, as 235 shifted is exactly its deeper code.
        if (c.fullRange && c.colour.y == 255)
            codes.y = (1 << c.bitDepth) - 1; // full-range white is the top code
        // The codes passed are the same numbers whether or not they are stored in the high bits;
        // the flag changes just their place in the 16-bit word, and the result must not differ.
        auto picture = yuvPicture(c.format, 6, 4, codes, c.bitDepth, c.msbAligned);
        picture->fullRange = c.fullRange;
        const QByteArray px = convert(picture);
        ASSERT_EQ(px.size(), 6 * 4 * 4) << c.name;
        EXPECT_TRUE(near(pixelAt(px, 6, 2, 1), c.want)) << c.name;
    }
}

// Straight alpha is multiplied in: 200, 100, 50 at alpha 128 become about 100, 50, 25. A
// premultiplied format, or an input marked so, keeps its values, and the BGRA cases check that the
// channels are swapped as well. An unknown format is neither swapped nor multiplied.
TEST_P(PictureUploadTest, FourByteFormatsHonourTheirChannelOrderAndAlpha)
{
    struct Case {
        const char* name;
        int format;
        std::array<std::uint8_t, 4> bytes;
        bool premultiplied;
        Rgb want;
    } cases[] = {
        {"rgba straight", Rgba, {200, 100, 50, 128}, false, {100, 50, 25, 128}},
        {"rgba marked premultiplied", Rgba, {200, 100, 50, 128}, true, {200, 100, 50, 128}},
        {"rgba premultiplied", RgbaPremul, {100, 50, 25, 128}, false, {100, 50, 25, 128}},
        {"bgra straight", Bgra, {50, 100, 200, 255}, false, {200, 100, 50, 255}},
        {"bgra half alpha", Bgra, {50, 100, 200, 128}, false, {100, 50, 25, 128}},
        {"bgra marked premultiplied", Bgra, {50, 100, 200, 128}, true, {200, 100, 50, 128}},
        {"bgra premultiplied", BgraPremul, {25, 50, 100, 128}, false, {100, 50, 25, 128}},
        {"unknown format passes through", 42, {10, 20, 30, 40}, false, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        const QByteArray px = convert(bytesPicture(c.format, 3, 3, c.bytes), c.premultiplied);
        ASSERT_EQ(px.size(), 36) << c.name;
        EXPECT_TRUE(near(pixelAt(px, 3, 1, 1), c.want)) << c.name;
    }
}

TEST_P(PictureUploadTest, PackedAlphaFormatsKeyThePicture)
{
    // Full white at alpha 128 comes out as 128 in all channels when multiplied, and stays 255 when
    // the input is marked premultiplied.
    const Yuva halfWhite{235, 128, 128, 128};
    EXPECT_TRUE(near(pixelAt(convert(yuvPicture(UyvyAlpha, 4, 2, halfWhite)), 4, 1, 0), {128, 128, 128, 128}));
    EXPECT_TRUE(near(pixelAt(convert(yuvPicture(UyvyAlpha, 4, 2, halfWhite), true), 4, 1, 0), {255, 255, 255, 128}))
        << "an input marked premultiplied is not multiplied again";
    // Already premultiplied: a half-transparent half-bright white keeps its colour.
    const Yuva premulHalf{126, 128, 128, 128};
    // Luma 126 is (126 - 16) / 219, about half, so it decodes to 128 already. Multiplying it by
    // its alpha again would give about 64.
    EXPECT_TRUE(near(pixelAt(convert(yuvPicture(UyvyAlphaPremul, 4, 2, premulHalf)), 4, 2, 1), {128, 128, 128, 128}));
}

// Two neighbouring pixels share one group of four bytes, or one texel, with a luma each. The
// conversion has to choose by whether x is odd or even; blending the two would turn the stripes
// grey. Black and white have the same neutral chroma, so sharing it changes nothing.
TEST_P(PictureUploadTest, PackedPixelsAlternateWithinATexel)
{
    // Even pixels black, odd ones white: one texel holds both and is never filtered.
    const auto stripes = [](int x, int) { return x % 2 ? kWhite : kBlack; };
    for (int format : {Uyvy, Yuy2, UyvyAlpha}) {
        const QByteArray px = convert(yuvPicture(format, 8, 2, stripes));
        // The whole line is read, so a choice that is right at the start but slips by one pixel
        // further on is found.
        for (int x = 0; x < 8; ++x) {
            const int v = x % 2 ? 255 : 0;
            EXPECT_TRUE(near(pixelAt(px, 8, x, 1), {v, v, v})) << "format " << format << " x " << x;
        }
    }
}

TEST_P(PictureUploadTest, BottomLineComesFirstWhicheverWayRowsAreStored)
{
    // Memory row 0 white, the others black.
    const auto firstRowWhite = [](int, int y) { return y == 0 ? kWhite : kBlack; };
    // Row 0 of a read-back is the bottom line. A top-down picture of four lines therefore has its
    // first stored row in read-back row 3.
    auto topDown = yuvPicture(Nv12, 4, 4, firstRowWhite);
    const QByteArray shown = convert(topDown);
    EXPECT_TRUE(near(pixelAt(shown, 4, 0, 3), {255, 255, 255})) << "the top row ends up at the top";
    EXPECT_TRUE(near(pixelAt(shown, 4, 0, 0), {0, 0, 0}));

    auto bottomUp = yuvPicture(I420, 4, 4, firstRowWhite);
    // Now the rows are already stored bottom line first, so row 0 stays row 0; turning them over
    // regardless would put the white line at the top.
    bottomUp->topDown = false;
    const QByteArray kept = convert(bottomUp);
    EXPECT_TRUE(near(pixelAt(kept, 4, 0, 0), {255, 255, 255})) << "a bottom-up picture's first row is its bottom";
    EXPECT_TRUE(near(pixelAt(kept, 4, 0, 3), {0, 0, 0}));
}

TEST_P(PictureUploadTest, WithoutRangeConversionVideoRangeShowsRaisedBlacks)
{
    // Has to come before the conversion, which reads the setting. Without the range step, luma
    // code 16 is taken as 16 of 255 instead of as black.
    frame.adopt(FrameSettings{.convertYuvRange = false});
    const QByteArray px = convert(yuvPicture(Nv12, 4, 4, kBlack));
    EXPECT_TRUE(near(pixelAt(px, 4, 1, 1), {16, 16, 16}));
}

// The steps build on each other: they share the key "cam", and each relies on the counter and
// picture left by the one before.
TEST_P(PictureUploadTest, ConvertsOnlyWhenThePictureChanged)
{
    auto white = yuvPicture(Nv12, 4, 4, kWhite);
    auto black = yuvPicture(Nv12, 4, 4, kBlack);
    GpuTex* first = pictures.upload("cam", {.picture = white, .counter = 7}, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pixelAt(read(first), 4, 0, 0).r, 255);

    // Another picture with the same counter is ignored: the counter decides, not the picture's
    // address or content.
    EXPECT_EQ(pictures.upload("cam", {.picture = black, .counter = 7}, false), first);
    EXPECT_EQ(pixelAt(read(first), 4, 0, 0).r, 255) << "same feed counter: not converted again";

    // Counter 8 comes with a pause here. The next call passes 8 again without it and must convert,
    // so a paused upload must not record the new counter as done.
    EXPECT_EQ(pictures.upload("cam", {.picture = black, .counter = 8, .paused = true}, false), first);
    EXPECT_EQ(pixelAt(read(first), 4, 0, 0).r, 255) << "a paused input keeps its picture";

    EXPECT_EQ(pictures.upload("cam", {.picture = black, .counter = 8}, false), first);
    EXPECT_EQ(pixelAt(read(first), 4, 0, 0).r, 0) << "a new picture is converted into the same target";

    // The counter stays at 8, so the changed setting alone has to bring on the new conversion:
    // black goes from 0 to 16.
    frame.adopt(FrameSettings{.convertYuvRange = false});
    pictures.upload("cam", {.picture = black, .counter = 8}, false);
    EXPECT_EQ(pixelAt(read(first), 4, 0, 0).r, 16) << "a change of the range setting converts again";

    GpuTex* bigger = pictures.upload("cam", {.picture = yuvPicture(Nv12, 6, 4, kWhite), .counter = 9}, false);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger->width, 6);
    EXPECT_EQ(read(bigger).size(), 6 * 4 * 4);
}

TEST_P(PictureUploadTest, PicturesWithoutASizeGiveNoTexture)
{
    EXPECT_EQ(pictures.upload("none", {.picture = nullptr, .counter = 1}, false), nullptr);
    // The planes are made at the normal size and the width is cleared afterwards, so it is the
    // stated size that is refused, not missing data.
    auto empty = yuvPicture(Nv12, 4, 4, kWhite);
    empty->width = 0;
    EXPECT_EQ(pictures.upload("zero", {.picture = empty, .counter = 1}, false), nullptr);
    auto negative = bytesPicture(Rgba, 2, 2, {1, 2, 3, 4});
    negative->height = -2;
    EXPECT_EQ(pictures.upload("negative", {.picture = negative, .counter = 1}, false), nullptr);
    // Beyond the limit in width alone. A single line keeps the test's memory small even where the
    // limit is many thousands of pixels.
    auto huge = bytesPicture(Rgba, gpu().maxTextureSize() + 2, 1, {1, 2, 3, 4});
    EXPECT_EQ(pictures.upload("huge", {.picture = huge, .counter = 1}, false), nullptr)
        << "beyond the device's limit";
}

TEST_P(PictureUploadTest, DeviceMemoryPicturesNeedCudaAndOtherwiseDrawNothing)
{
    // This device has no CUDA interop: the copy fails and the frame has no texture.
    auto picture = yuvPicture(Nv12, 4, 4, kWhite);
    // Only its address matters: a non-null pointer marks the picture as held by the device, and
    // this int is no real context.
    int context = 0;
    picture->cudaContext = &context;
    // The picture does have ordinary planes, yet they are not used in place of the failed copy.
    // The native handle below behaves differently and falls back to them.
    EXPECT_EQ(pictures.upload("nvdec", {.picture = picture, .counter = 1}, false), nullptr);
    // A native picture handle on a device without CUDA surfaces uploads from its planes.
    auto handle = yuvPicture(Nv12, 4, 4, kWhite);
    handle->pixelBuffer = &context;
    GpuTex* tex = pictures.upload("native", {.picture = handle, .counter = 1}, false);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(pixelAt(read(tex), 4, 0, 0).r, 255);
}

// A fine luma pattern (another code every pixel) over smooth chroma, all of
// it inside the RGB gamut: clamped colours filter apart before and after
// the matrix.
Yuva finePattern(int x, int y, int width, int height)
{
    // With the sizes used here luma stays within 48..207 and chroma within 116..140. Along the top
    // row luma runs 48, 85, 122, so a sample taken one pixel off gives a clearly different value.
    return {48 + (x * 37 + y * 91 + x * y) % 160, 116 + 24 * x / width, 140 - 24 * y / height};
}

// The largest difference of two read-backs of the same size, channel by channel.
int largestDifference(const QByteArray& a, const QByteArray& b)
{
    // Different sizes count as 255, the largest possible difference, so they fail any tolerance
    // used here.
    int most = a.size() == b.size() ? 0 : 255;
    // QByteArray holds char, which is signed on many platforms: without the cast, bytes 127 and
    // 128 would seem 255 apart instead of 1.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(int(std::uint8_t(a[i])) - int(std::uint8_t(b[i]))));
    return most;
}

// A picture converted at the size it is drawn at shows what its full
// conversion drawn at that size shows: the same matrix and range, and the
// same samples where the drawing falls on the picture's own pixels.
TEST_P(PictureUploadTest, APictureConvertedAtItsDrawnSizeMatchesItsFullConversionScaled)
{
    // Scaling down by an odd factor puts the centre of a drawn pixel on the centre of a picture
    // pixel: at a fifth, (0 + 0.5) * 5 = 2.5 is the middle of pixel 2. At 0.4 the first centre
    // falls at 1.25, between two pixels, hence the wider tolerance.
    struct Case {
        const char* name;
        int format;
        int bitDepth;
        int width, height;  // the picture's
        int drawnWidth, drawnHeight;
        int tolerance;
    } cases[] = {
        {"I420 at a fifth", I420, 8, 160, 90, 32, 18, 2},
        {"NV12 at a fifth", Nv12, 8, 160, 90, 32, 18, 2},
        {"packed 4:2:2 at a fifth", Uyvy, 8, 160, 90, 32, 18, 2},
        {"10-bit planar at a third", YuvPlanar, 10, 96, 54, 32, 18, 2},
        // Between the picture's pixels both filter; the luma alike, the chroma nearly.
        {"I420 at 0.4", I420, 8, 160, 90, 64, 36, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lifts the 8-bit pattern to the picture's depth: no shift at 8 bits, two at 10, where
        // luma 207 becomes 828.
        const int shift = c.bitDepth - 8;
        auto picture = yuvPicture(
            c.format, c.width, c.height,
            [&](int x, int y) {
                const Yuva v = finePattern(x, y, c.width, c.height);
                return Yuva{v.y << shift, v.u << shift, v.v << shift};
            },
            c.bitDepth);
        picture->colourSpace = 709;
        const std::string key = "in" + std::to_string(++inputs);
        GpuTex* full = pictures.upload(key, {.picture = picture, .counter = 1}, false);
        ASSERT_NE(full, nullptr);
        ASSERT_EQ(full->width, c.width);
        // The reference: the full conversion is drawn into a target of the drawn size, and the
        // direct conversion is compared with what that holds.
        CompositorTarget& scaled = target(c.drawnWidth, c.drawnHeight);
        Gpu::beginTargetPass(scaled, true, {0, 0, 0, 0});
        Gpu::replaceWhole(full, c.drawnWidth, c.drawnHeight);
        const QByteArray want = read(scaled.texture);

        // Needs a key of its own. Under the first one the full-size conversion stands already and
        // would be handed back for the smaller request.
        GpuTex* small = pictures.upload(key + "small", {.picture = picture, .counter = 1}, false,
                                        {double(c.drawnWidth), double(c.drawnHeight)});
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->width, c.drawnWidth);
        EXPECT_EQ(small->height, c.drawnHeight);
        EXPECT_LE(largestDifference(read(small), want), c.tolerance);
    }
}

// Asked for larger while it stands, a picture is converted again from its
// planes: the very pixels of a full conversion, never the small one blown up.
// A new picture is converted at the size asked for again.
TEST_P(PictureUploadTest, APictureAskedForLargerIsConvertedAgainAtTheLargerSize)
{
    auto picture = yuvPicture(I420, 160, 90, [](int x, int y) { return finePattern(x, y, 160, 90); });
    GpuTex* small = pictures.upload("cam", {.picture = picture, .counter = 1}, false, {32, 18});
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(pictures.upload("cam", {.picture = picture, .counter = 1}, false, {20, 10}), small)
        << "a smaller drawing takes what stands";
    // A fractional size is rounded up, so that the conversion is never smaller than the drawing:
    // 80.5 gives 81.
    GpuTex* grown = pictures.upload("cam", {.picture = picture, .counter = 1}, false, {80.5, 45});
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->width, 81) << "rounded up";
    EXPECT_EQ(grown->height, 45);
    // Width and height are settled separately. 40 is below the 81 that stands, so 81 stays; 300 is
    // above the picture's 90 lines, so 90 is taken.
    GpuTex* whole = pictures.upload("cam", {.picture = picture, .counter = 1}, false, {40, 300});
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->width, 81) << "never below what stands";
    EXPECT_EQ(whole->height, 90) << "never above the picture";
    // The three are 32 x 18, 81 x 45 and 81 x 90. The request for 20 x 10 was met by what stood
    // and adds none.
    EXPECT_EQ(pictures.conversions("cam"), 3u);

    // No size given means the picture's full size. Comparing with a new key that never had a small
    // version would show any detail lost on the way.
    const QByteArray regrown = read(pictures.upload("cam", {.picture = picture, .counter = 1}, false));
    const QByteArray fresh = read(pictures.upload("fresh", {.picture = picture, .counter = 1}, false));
    EXPECT_EQ(largestDifference(regrown, fresh), 0);

    // The new counter drops the rule of never shrinking: it protects a picture while it stands,
    // not the next one.
    GpuTex* next = pictures.upload("cam", {.picture = picture, .counter = 2}, false, {32, 18});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->width, 32) << "a new picture at the size drawn now";

    // Straight alpha is premultiplied after filtering only at the picture's own size.
    auto straight = bytesPicture(Rgba, 40, 20, {255, 0, 0, 128});
    // A small conversion would filter colours before alpha is multiplied in, so straight alpha
    // keeps its full 40 x 20 whatever size is asked for. Marked premultiplied, the same bytes need
    // no multiplication and may be converted at 8 x 4.
    GpuTex* keyed = pictures.upload("keyed", {.picture = straight, .counter = 1}, false, {8, 4});
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->width, 40);
    GpuTex* premultiplied = pictures.upload("premultiplied", {.picture = straight, .counter = 1}, true, {8, 4});
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_EQ(premultiplied->width, 8);
}

// Every test above thus has to hold on both backends, including the exact sizes and the pixel
// tolerances.
KVN_ON_BOTH_BACKENDS(PictureUploadTest);

}  // namespace kvn::test
