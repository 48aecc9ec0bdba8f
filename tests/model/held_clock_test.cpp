// The held clock a script drives: held, moved on, let run again without a
// jump back, and refusing other texts.
#include "model/held_clock.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

double real = 1000;
double realMs() { return real; }

TEST(HeldClock, HoldsMovesOnAndRunsOnWithoutJumpingBack)
{
    real = 1000;
    HeldClock clock(&realMs);
    EXPECT_EQ(clock.nowMs(), 1000);
    EXPECT_EQ(clock.command("hold"), "1000");
    real = 1500;
    EXPECT_EQ(clock.nowMs(), 1000) << "held still";
    EXPECT_EQ(clock.command("+2000"), "3000");
    EXPECT_EQ(clock.command("hold"), "3000") << "a second hold keeps the time";
    EXPECT_EQ(clock.command(""), "3000") << "it runs on from where it was held";
    real = 1600;
    EXPECT_EQ(clock.nowMs(), 3100);
    EXPECT_EQ(clock.command("+0.5"), "3100");
    EXPECT_TRUE(clock.held()) << "moving it on holds it";
}

TEST(HeldClock, RefusesWhatIsNotAStep)
{
    HeldClock clock(&realMs);
    for (const char* text : {"+", "+-5", "-5", "5", "+5ms", "+ 5", "Hold", "+1e", "+nan", "+inf"})
        EXPECT_EQ(clock.command(text), std::string("bad time: ") + text) << text;
    EXPECT_FALSE(clock.held()) << "a refused step leaves it running";
}

}  // namespace
}  // namespace kvn
