#include "devices/netvideo/stereo_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvn {
namespace {

// A mono ramp as interleaved stereo: frame i holds i in both channels, so
// every output sample says where in the input it was taken.
std::vector<float> rampFrames(std::size_t from, std::size_t count)
{
    std::vector<float> frames;
    for (std::size_t i = from; i < from + count; ++i) {
        frames.push_back(float(i));
        frames.push_back(float(i));
    }
    return frames;
}

// Mono 44.1 kHz in blocks of uneven sizes becomes one unbroken 48 kHz
// stream: the same samples as one block of the whole, each step the input
// ratio, none missing or repeated at the joins.
TEST(StereoResampler, BlocksJoinWithoutGapOrRepeat)
{
    const std::size_t sizes[] = {441, 1, 7, 1024, 300, 2, 441};
    StereoResampler blocked;
    std::vector<float> joined;
    std::vector<float> out;
    std::size_t at = 0;
    for (const std::size_t size : sizes) {
        const std::vector<float> block = rampFrames(at, size);
        blocked.process(block.data(), size, 44100, out);
        joined.insert(joined.end(), out.begin(), out.end());
        at += size;
    }
    StereoResampler whole;
    const std::vector<float> all = rampFrames(0, at);
    whole.process(all.data(), at, 44100, out);

    ASSERT_EQ(joined.size(), out.size());
    const double step = 44100.0 / 48000.0;
    for (std::size_t k = 0; k < joined.size() / 2; ++k) {
        ASSERT_NEAR(joined[2 * k], step * double(k), 1e-3) << "output frame " << k;
        ASSERT_EQ(joined[2 * k], joined[2 * k + 1]) << "both channels, frame " << k;
        ASSERT_NEAR(joined[2 * k], out[2 * k], 1e-3) << "one block and many, frame " << k;
    }
}

TEST(StereoResampler, FirstBlockStartsAtItsOwnFirstFrame)
{
    StereoResampler resampler;
    const std::vector<float> block = rampFrames(100, 441);
    std::vector<float> out;
    resampler.process(block.data(), 441, 44100, out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], 100.0f);
    // 441 frames at 44.1 kHz are 480 at 48 kHz; the last interval waits for the next block.
    EXPECT_NEAR(double(out.size()) / 2, 480.0, 1.0);
}

TEST(StereoResampler, PassesThroughAt48kHzOrWithoutARateAndRestartsOnANewRate)
{
    const std::vector<float> block = rampFrames(5, 10);
    for (const int rate : {48000, 0, -1}) {
        StereoResampler resampler;
        std::vector<float> out;
        resampler.process(block.data(), 10, rate, out);
        EXPECT_EQ(out, block) << "rate " << rate;
    }
    StereoResampler resampler;
    std::vector<float> out;
    resampler.process(block.data(), 10, 44100, out);
    const std::vector<float> next = rampFrames(500, 10);
    resampler.process(next.data(), 10, 32000, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], 500.0f) << "a new rate starts at the block's first frame";
    resampler.process(nullptr, 0, 32000, out);
    EXPECT_TRUE(out.empty());
}

TEST(InterleaveStereo, TakesTheFirstTwoPlanesAndDoublesMono)
{
    const float planes[3][3] = {{1, 2, 3}, {10, 20, 30}, {100, 200, 300}};
    std::vector<float> out;
    interleaveStereo(planes[0], planes[1], 3, 3, out);
    EXPECT_EQ(out, (std::vector<float>{1, 10, 2, 20, 3, 30})) << "six channels give their first two";
    interleaveStereo(planes[0], planes[1], 1, 3, out);
    EXPECT_EQ(out, (std::vector<float>{1, 1, 2, 2, 3, 3})) << "mono on both sides";
}

}  // namespace
}  // namespace kvn
