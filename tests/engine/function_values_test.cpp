// The value steps every function family shares: numbers from caller texts,
// relative value texts and list splitting, including the texts a network
// peer can send (non-finite numbers, huge exponents, 100,000 characters).
#include "engine/function_values.h"

#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <limits>

namespace kvn::test {
namespace {

// Runs the shared value helpers over ordinary, malformed and oversized texts and pins what comes
// back. The tables show one rule throughout: a text without a finite number gives the fallback or
// leaves the current value, while a finite number out of range is clamped. The tests keep no state
// between them and share just this 100,000-digit text.
const std::string kHugeNumber = "1" + std::string(99999, '0');  // overflows to infinity

// The fallback 7 is a number none of the texts contains, so a 7 can only mean that the text was
// refused. A comma serves as decimal point: "-2,5e1" is -2.5 times 10, or -25.
TEST(FunctionValues, NumberOrReadsTheLeadingNumberOrFallsBack)
{
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"1,5", 1.5},     {"-2,5e1", -25},   {"  3.25", 3.25}, {"12abc", 12},   {"1e300", 1e300},
        {"", 7},          {"x", 7},          {"nan", 7},       {"NaN", 7},      {"inf", 7},
        {"-infinity", 7}, {"1e400", 7},      {"-1e400", 7},    {"+", 7},        {kHugeNumber, 7},
        {"0", 0},         {"0,25abc", 0.25},
    };
    // The message is cut to 20 characters so that a failure on kHugeNumber stays readable.
    for (const Case& c : cases)
        EXPECT_EQ(numberOr(c.text, 7), c.expected) << c.text.substr(0, 20);
}

TEST(FunctionValues, SaturatingIntKeepsToTheIntRange)
{
    // Converting a double outside the int range is undefined in C++, so the value has to be
    // limited first. NaN has no nearest int and gives 0; fractions are cut towards zero.
    EXPECT_EQ(saturatingInt(1e300), INT_MAX);
    EXPECT_EQ(saturatingInt(-1e300), INT_MIN);
    EXPECT_EQ(saturatingInt(std::numeric_limits<double>::infinity()), INT_MAX);
    EXPECT_EQ(saturatingInt(std::nan("")), 0);
    EXPECT_EQ(saturatingInt(2.9), 2);
    EXPECT_EQ(saturatingInt(-2.9), -2);
}

TEST(FunctionValues, ApplyValueTextIsAbsoluteOrRelativeAndBounded)
{
    struct Case {
        double current;
        std::string text;
        double minimum;
        double maximum;
        double expected;
    };
    // The minimum decides what a bare minus means. In 0..100 "-10" takes 50 to 40, but in -10..10
    // "-2" sets -2, and there a decrease needs "-=". A bare plus is relative in both. "+=1e300" is
    // finite and stops at 100, while "1e400" overflows and changes nothing.
    const Case cases[] = {
        {50, "+=10", 0, 100, 60},
        {50, "-=10", 0, 100, 40},
        {50, "+10", 0, 100, 60},
        {50, "-10", 0, 100, 40},  // no negative values: a decrease
        {50, "150", 0, 100, 100},
        {50, "abc", 0, 100, 50},
        {50, "", 0, 100, 50},
        {50, " \t+=2,5", 0, 100, 52.5},
        {50, "+=1e300", 0, 100, 100},
        {50, "-=1e300", 0, 100, 0},
        {50, "1e400", 0, 100, 50},
        {50, "nan", 0, 100, 50},
        {50, "+=nan", 0, 100, 50},
        {50, "+=", 0, 100, 50},  // a relative text without a number leaves the value
        {50, "+=abc", 0, 100, 50},
        {50, "-", 0, 100, 50},
        {50, "+=" + kHugeNumber, 0, 100, 50},
        {0.5, "-2", -10, 10, -2},  // negative values allowed: a plain number
        {0.5, "-=2", -10, 10, -1.5},
        {0.5, "+2", -10, 10, 2.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(applyValueText(c.current, c.text, c.minimum, c.maximum), c.expected)
            << c.current << " " << c.text.substr(0, 20) << " in " << c.minimum << ".." << c.maximum;
}

TEST(FunctionValues, SplitTextKeepsInnerEmptyFieldsOnly)
{
    using Fields = std::vector<std::string>;
    EXPECT_EQ(splitText("1,,2", ','), (Fields{"1", "", "2"}));
    EXPECT_EQ(splitText("a,b,", ','), (Fields{"a", "b"}));
    // One empty field at the end is dropped, not all of them: "a,," has three fields and keeps
    // two.
    EXPECT_EQ(splitText("a,,", ','), (Fields{"a", ""}));
    EXPECT_EQ(splitText(",a", ','), (Fields{"", "a"}));
    EXPECT_EQ(splitText("", ','), Fields{});
    EXPECT_EQ(splitText("one", ','), Fields{"one"});
    // 100,000 empty fields and the "x" behind them.
    EXPECT_EQ(splitText(std::string(100000, ',') + "x", ',').size(), 100001u);
}

}  // namespace
}  // namespace kvn::test
