// The sender's decisions: the loss-driven rate, forced key-frame spacing,
// and scaling to the peer's pixel budget.
#include "meetings/media/nv12_scale.h"
#include "meetings/media/send_rate.h"
#include "test_times.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

using test::kMs;
constexpr int64_t kT0 = 100000000;

TEST(RateController, LossCutsHoldsAndClimbs)
{
    RateController rate;
    int64_t now = kT0;
    EXPECT_EQ(rate.step(1500, false, 0, now), 1500);
    // 20 % every 300 ms: cut at once, then once a second, never below half.
    std::vector<int> seen;
    for (int report = 0; report < 24; ++report) {
        now += 300 * kMs;
        const int kbps = rate.step(1500, true, 20, now);
        if (seen.empty() || seen.back() != kbps)
            seen.push_back(kbps);
    }
    EXPECT_EQ(seen, (std::vector<int>{1275, 1083, 920, 782, 750}));
    // 10 % holds it.
    for (int report = 0; report < 20; ++report)
        EXPECT_EQ(rate.step(1500, true, 10, now += 300 * kMs), 750);
    // 2 % climbs by a tenth and 1 every 4 s, up to the target.
    seen.clear();
    for (int report = 0; report < 200; ++report) {
        const int kbps = rate.step(1500, true, 2, now += 300 * kMs);
        if (seen.empty() || seen.back() != kbps)
            seen.push_back(kbps);
    }
    EXPECT_EQ(seen, (std::vector<int>{750, 826, 909, 1000, 1101, 1212, 1334, 1468, 1500}));
    // The user's target wins at once.
    EXPECT_EQ(rate.step(800, false, 0, now += kMs), 800);
}

TEST(KeyframeGate, FiveHundredMsApart)
{
    KeyframeGate gate;
    EXPECT_FALSE(gate.take(false, kT0));
    EXPECT_TRUE(gate.take(true, kT0));                 // the first one at once
    EXPECT_FALSE(gate.take(true, kT0 + 100 * kMs));    // a PLI 100 ms later waits
    EXPECT_FALSE(gate.take(true, kT0 + 499 * kMs));
    EXPECT_TRUE(gate.take(true, kT0 + 500 * kMs));     // 500 ms after the first
    EXPECT_TRUE(gate.take(true, kT0 + 1100 * kMs));    // 600 ms later: with the next picture
}

TEST(Nv12Scale, BudgetsAndTheFloor)
{
    struct Case {
        int width, height, budget, outWidth, outHeight;
    };
    for (const Case& c : {Case{1280, 720, 230400, 640, 360}, Case{1280, 720, 100, 32, 32},
                          Case{1920, 1080, 921600, 1280, 720}}) {
        int w = 0, h = 0;
        scaledSize(c.width, c.height, c.budget, w, h);
        EXPECT_EQ(w, c.outWidth) << c.budget;
        EXPECT_EQ(h, c.outHeight) << c.budget;
    }
    Nv12Picture untouched{std::vector<uint8_t>(1280 * 720 * 3 / 2), 1280, 720, 5};
    EXPECT_FALSE(scaleToBudget(untouched, 921600));
    EXPECT_FALSE(scaleToBudget(untouched, 0));
    Nv12Picture shortBuffer{std::vector<uint8_t>(100), 1280, 720, 5};
    EXPECT_FALSE(scaleToBudget(shortBuffer, 230400));
}

TEST(Nv12Scale, HalvesBilinearly)
{
    // Luma columns alternate 0 and 200, chroma pairs (U, V) = (50, 250):
    // each output pixel sits between two inputs.
    Nv12Picture big{std::vector<uint8_t>(64 * 64 * 3 / 2), 64, 64, 77};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            big.pixels[size_t(y * 64 + x)] = uint8_t(x % 2 ? 200 : 0);
    for (size_t i = 64 * 64; i < big.pixels.size(); i += 2) {
        big.pixels[i] = 50;
        big.pixels[i + 1] = 250;
    }
    ASSERT_TRUE(scaleToBudget(big, 32 * 32));
    EXPECT_EQ(big.width, 32);
    EXPECT_EQ(big.height, 32);
    EXPECT_EQ(big.timestampUs, 77);
    ASSERT_EQ(big.pixels.size(), 32u * 32 * 3 / 2);
    EXPECT_EQ(big.pixels[5], 100);              // halfway between 0 and 200
    EXPECT_EQ(big.pixels[32 * 32], 50);         // U stays
    EXPECT_EQ(big.pixels[32 * 32 + 1], 250);    // V stays
}

}  // namespace
}  // namespace kvn::telemost
