// How show control writes and reads durations, as tables.
#include "production/showctl/time_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn::showctl {
namespace {

// Checks the two writers of durations, which take milliseconds, and the parser, which returns
// seconds, each against a table that covers signs, rounding, limits and refused input.
TEST(ShowctlTimeTexts, DurationText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double ms;
        bool plus;
        const char* text;
    };
    // Milliseconds are cut towards zero before the sign is chosen, so -999 is 00:00 without a
    // minus and 500 with plus set has no "+".
    const Case cases[] = {
        {0, false, "00:00"},           {999, false, "00:00"},         {-999, false, "00:00"},
        {-1500, false, "-00:01"},      {3599999, false, "59:59"},     {3600000, false, "1:00:00"},
        {45296000, false, "12:34:56"}, {5000, true, "+00:05"},        {500, true, "00:00"},
        {-5000, true, "-00:05"},       {360000000, false, "100:00:00"},
        // Every double has a text: NaN is 0, the rest stops at a million hours.
        {nan, true, "00:00"},          {inf, false, "1000000:00:00"}, {-inf, false, "-1000000:00:00"},
        {1e300, true, "+1000000:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(durationText(c.ms, c.plus), c.text) << c.ms << " plus " << c.plus;
}

TEST(ShowctlTimeTexts, DurationTextCeil)
{
    // A started second counts in full, so a countdown reaches 00:00 only at zero. For negative
    // values this means towards zero: -1500 gives -00:01.
    const struct {
        double ms;
        const char* text;
    } cases[] = {{1, "00:01"}, {1001, "00:02"}, {1000, "00:01"}, {0, "00:00"}, {-1500, "-00:01"},
                 {std::numeric_limits<double>::infinity(), "1000000:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(durationTextCeil(c.ms), c.text) << c.ms;
}

TEST(ShowctlTimeTexts, ParseDuration)
{
    // -1 marks text that cannot be read, which keeps it apart from a valid 0. Fractions round to
    // the nearest second, 12.5 to 13 and 12.4 to 12. Seconds may pass 59, so "1:75" is 60 + 75 =
    // 135, but three digits after the colon are refused, as are units in rising order such as "30m
    // 2h".
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"1:02:03", 3723}, {"2:30", 150},      {"90s", 90},          {"90", 90},         {"12.5", 13},
        {"12.4 s", 12},    {"1h 30m", 5400},   {"2 min 5 sec", 125}, {"2 MIN 5 SEC", 125}, {"1H", 3600},
        {"45m", 2700},     {"1:75", 135},      {"  2:30\t", 150},    {"0", 0},           {"1h30m15s", 5415},
        {"abc", -1},       {"", -1},           {"   ", -1},          {"1:2:3:4", -1},    {"1:123", -1},
        {"-5", -1},        {"5 x", -1},        {"30m 2h", -1},       {"1.", -1},         {"1,5", -1},
        {"h", -1},         {"1mins", -1},      {":30", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDuration(c.text), c.seconds) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kvn::showctl
