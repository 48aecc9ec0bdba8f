#include "audio/strip_meters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kvn {

TEST(StripMeters, StartValues)
{
    StripMeters m;
    EXPECT_EQ(m.inputPeak[0].load(), 0.0f);
    EXPECT_EQ(m.outputPeak[1].load(), 0.0f);
    EXPECT_EQ(m.channelPeaks[63][1].load(), 0.0f);
    EXPECT_EQ(m.gateGain.load(), 1.0f);
    EXPECT_EQ(m.compressor.reductionDb.load(), 0.0f);
    EXPECT_EQ(m.compressor.inputDb.load(), -120.0f);
    EXPECT_EQ(m.compressor.outputDb.load(), -120.0f);
    EXPECT_EQ(m.compressor.reductionHistory[399].load(), 0.0f);
    EXPECT_FALSE(m.scopesEnabled.load());
}

TEST(StripMeters, PeaksHoldTheLargerOfDecayAndTheBlock)
{
    StripMeters m;
    std::vector<float> left(480, 0.0f), right(480, 0.0f);
    left[100] = -1.0f;
    right[7] = 0.25f;
    updatePeaks(m.inputPeak, left.data(), right.data(), 480);
    EXPECT_EQ(m.inputPeak[0].load(), 1.0f);
    EXPECT_EQ(m.inputPeak[1].load(), 0.25f);

    std::vector<float> silent(480, 0.0f);
    updatePeaks(m.inputPeak, silent.data(), silent.data(), 480);
    EXPECT_FLOAT_EQ(m.inputPeak[0].load(), 0.93f);
    for (int n = 2; n <= 10; ++n)
        updatePeaks(m.inputPeak, silent.data(), silent.data(), 480);
    EXPECT_NEAR(m.inputPeak[0].load(), std::pow(0.93, 10), 1e-6);

    // A new block louder than the decayed value takes over at once.
    right[0] = 0.5f;
    updatePeaks(m.inputPeak, silent.data(), right.data(), 480);
    EXPECT_EQ(m.inputPeak[1].load(), 0.5f);
}

TEST(StripMeters, ChannelPeaksCoverTheFirstSixtyFourChannels)
{
    StripMeters m;
    std::vector<std::vector<float>> channels(70, std::vector<float>(480, 0.5f));
    for (int c = 0; c < 70; ++c)
        m.updateChannelPeak(c, channels[c].data(), 480);
    m.updateChannelPeak(-1, channels[0].data(), 480);
    EXPECT_EQ(m.channelPeaks[0][0].load(), 0.5f);
    EXPECT_EQ(m.channelPeaks[63][0].load(), 0.5f);
    EXPECT_EQ(m.channelPeaks[63][1].load(), 0.5f);  // both values follow the channel
}

TEST(StripMeters, NonFiniteSamplesDoNotHoldTheMeter)
{
    StripMeters m;
    std::vector<float> bad(480, 0.1f);
    bad[3] = std::numeric_limits<float>::infinity();
    bad[4] = std::numeric_limits<float>::quiet_NaN();
    updatePeaks(m.outputPeak, bad.data(), bad.data(), 480);
    EXPECT_FLOAT_EQ(m.outputPeak[0].load(), 0.1f);
    std::vector<float> silent(480, 0.0f);
    updatePeaks(m.outputPeak, silent.data(), silent.data(), 480);
    EXPECT_FLOAT_EQ(m.outputPeak[0].load(), 0.093f);
}

// Silence after full scale reads 0 within two seconds, passing no value
// between 0 and −100 dBFS on the way (no denormal ever reaches a reader);
// a block below the floor reads 0 and one just above it keeps its level.
TEST(StripMeters, LevelsBelowTheFloorReadZero)
{
    StripMeters m;
    std::vector<float> loud(480, 1.0f), silent(480, 0.0f);
    updatePeaks(m.outputPeak, loud.data(), loud.data(), 480);
    int blocks = 0;
    float between = 0.0f;  // the first level read between 0 and the floor
    for (; blocks < 200 && m.outputPeak[0].load() != 0.0f; ++blocks) {
        updatePeaks(m.outputPeak, silent.data(), silent.data(), 480);
        const float level = m.outputPeak[0].load();
        if (between == 0.0f && level > 0.0f && level < StripMeters::kFloor)
            between = level;
    }
    EXPECT_EQ(between, 0.0f);
    EXPECT_EQ(m.outputPeak[0].load(), 0.0f);
    EXPECT_EQ(blocks, 159);  // 0.93^159 is just below 1e-5

    std::vector<float> faint(480, 0.9e-5f), audible(480, 1.1e-5f);
    updatePeaks(m.outputPeak, faint.data(), audible.data(), 480);
    EXPECT_EQ(m.outputPeak[0].load(), 0.0f);
    EXPECT_EQ(m.outputPeak[1].load(), 1.1e-5f);
    m.updateChannelPeak(0, faint.data(), 480);
    EXPECT_EQ(m.channelPeaks[0][0].load(), 0.0f);
}

}  // namespace kvn
