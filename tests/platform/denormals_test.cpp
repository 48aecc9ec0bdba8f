#include "platform/denormals.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace kvn {

namespace {
// A value below the smallest normal float, made and halved at run time so
// that the compiler folds nothing.
float halvedTiny(float seed)
{
    volatile float scale = seed;
    volatile float tiny = scale * std::numeric_limits<float>::min();
    return tiny * 0.5f;
}
}  // namespace

// On its own thread, so that no other test's thread flushes: before the
// call a denormal result stays, after it results and operands read as 0.
TEST(Denormals, FlushedOnTheCallingThreadOnly)
{
    std::thread([] {
        ASSERT_FALSE(denormalsFlushed());
        EXPECT_GT(halvedTiny(0.25f), 0.0f);
        flushDenormalsToZero();
        EXPECT_TRUE(denormalsFlushed());
        EXPECT_EQ(halvedTiny(0.25f), 0.0f);
        volatile float denormal = 1e-41f;  // read as 0 as an operand too
        EXPECT_EQ(denormal * 1.0f, 0.0f);
    }).join();
    EXPECT_FALSE(denormalsFlushed());
}

}  // namespace kvn
