// Wrong answers to a secret waiting longer, and tries judged side by side
// (the web server's threads) passing no faster than one after another.
#include "remote/guess_limiter.h"

#include <gtest/gtest.h>

namespace kvn::net {
namespace {

TEST(GuessLimiter, WaitsDoubleToTheLongestAndTheRightAnswerClears)
{
    GuessLimiter limiter;
    double now = 1000000;
    const struct {
        int count;
        double waitMs;
    } waits[] = {{1, 0}, {4, 0}, {5, 1000}, {6, 2000}, {9, 16000}, {10, 30000}, {40, 30000}};
    for (const auto& w : waits)
        EXPECT_EQ(limiter.waitAfter(w.count), w.waitMs) << w.count;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(limiter.waitMs("a", now), 0) << i;
        limiter.wrong("a", now);
    }
    EXPECT_EQ(limiter.waitMs("a", now + 400), 600);
    EXPECT_EQ(limiter.waitMs("b", now), 0) << "another source";
    limiter.right("a");
    EXPECT_EQ(limiter.waitMs("a", now), 0);
    limiter.wrong("a", now);
    EXPECT_EQ(limiter.waitMs("a", now), 0) << "counted from the start again";
    for (int i = 0; i < 9; ++i)
        limiter.wrong("c", now);
    EXPECT_EQ(limiter.waitMs("c", now + 900000), 0) << "a source quiet for 15 minutes starts again";
}

TEST(GuessLimiter, TriesSideBySideHoldTheirTurns)
{
    GuessLimiter limiter;
    const double now = 1000000;
    // The free guesses pass together, no more.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(limiter.admit("a", now), 0) << i;
    EXPECT_EQ(limiter.admit("a", now), 1000) << "a sixth while five are judged";
    for (int i = 0; i < 5; ++i) {
        limiter.settle("a");
        limiter.wrong("a", now);
    }
    EXPECT_EQ(limiter.admit("a", now + 500), 500);
    // Once the wait is over, one at a time.
    EXPECT_EQ(limiter.admit("a", now + 1000), 0);
    EXPECT_EQ(limiter.admit("a", now + 1000), 2000) << "a second while the first is judged";
    limiter.settle("a");
    limiter.wrong("a", now + 1000);
    EXPECT_EQ(limiter.admit("a", now + 1000), 2000);
    EXPECT_EQ(limiter.admit("a", now + 3000), 0);
    limiter.settle("a");
    limiter.right("a");
    EXPECT_EQ(limiter.admit("a", now + 3000), 0);
}

}  // namespace
}  // namespace kvn::net
