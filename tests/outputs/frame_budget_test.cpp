// An encoder that cannot encode every frame drops them evenly, at the rate
// it keeps, and never leaves more frames than its gap without a picture.
#include "outputs/encoder/frame_budget.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn::enc {

namespace {

struct Take {
    int encoded = 0;
    int freshEncoded = 0;
    int longestGap = 0;   // frames from one encoded frame to the next
    std::string pattern;  // E encoded, . not
};

// 200 frames, a new picture every `freshEvery` of them.
Take take(double share, int freshEvery, int maxGap = 3)
{
    FrameBudget budget;
    Take r;
    std::int64_t last = -1;
    for (std::int64_t n = 0; n < 200; ++n) {
        const bool fresh = n % freshEvery == 0;
        const bool encode = last < 0 || budget.encodes(n, n - last, fresh, share, maxGap);
        r.pattern += encode ? 'E' : '.';
        if (!encode)
            continue;
        if (last >= 0)
            r.longestGap = std::max(r.longestGap, int(n - last));
        r.freshEncoded += fresh;
        ++r.encoded;
        last = n;
    }
    return r;
}

}  // namespace

TEST(FrameBudgetTest, DropsAreSpreadAtTheRateTheEncoderKeeps)
{
    struct Case {
        double share;
        int freshEvery;
        int encoded;     // of 200
        int longestGap;  // frames
        int maxGap = 3;
    };
    const Case cases[] = {
        {1.0, 1, 200, 1},   // keeps up: every frame, repeats too
        {1.5, 4, 200, 1},
        {0.9, 1, 180, 2},   // one in ten dropped, never two in a row
        {0.6, 1, 120, 2},
        {0.5, 1, 100, 2},
        {0.2, 1, 67, 3},    // slower than the gap allows: a picture every third frame
        {0.2, 1, 40, 5, 5},  // catching up, the gap as wide as the share spreads it
    };
    for (const Case& c : cases) {
        const Take r = take(c.share, c.freshEvery, c.maxGap);
        EXPECT_NEAR(r.encoded, c.encoded, 1) << c.share << ": " << r.pattern;
        EXPECT_EQ(r.longestGap, c.longestGap) << c.share << ": " << r.pattern;
    }
}

// A renderer slower than the gap: every new picture is encoded, and the
// last one again where the gap would pass three frames.
TEST(FrameBudgetTest, ASlowRendererGetsEveryPictureAndRepeatsOnlyForTheGap)
{
    const Take r = take(0.5, 8);
    EXPECT_EQ(r.freshEncoded, 25) << r.pattern;
    EXPECT_EQ(r.longestGap, 3) << r.pattern;
    EXPECT_EQ(r.encoded, 75) << "each 8 frames: the picture and two repeats; " << r.pattern;
}

}  // namespace kvn::enc
