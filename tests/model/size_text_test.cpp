// "WxH" texts as sscanf's "%dx%d" read them, without its overflow.
#include "model/size_text.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(SizeText, ReadsTwoNumbersAroundAnX)
{
    // The range is symmetric: -2147483647 is read, while -2147483648 is refused although a 32-bit
    // int holds it. Blanks may stand before a number but not before the x, which must be lower
    // case.
    const struct {
        const char* text;
        bool read;
        int width;
        int height;
    } cases[] = {
        {"1280x720", true, 1280, 720},
        {" \t+1920x 1080p", true, 1920, 1080},  // blanks before each number, the rest not read
        {"-5x-6", true, -5, -6},
        {"2147483647x-2147483647", true, 2147483647, -2147483647},
        {"1x-2147483648", false, 0, 0},
        {"2147483648x1", false, 0, 0},
        {"1x99999999999999999999", false, 0, 0},
        {"1280 x720", false, 0, 0},
        {"1280X720", false, 0, 0},
        {"x720", false, 0, 0},
        {"1280x", false, 0, 0},
        {"", false, 0, 0},
        {"HD1080", false, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<SizeText> size = readSizeText(c.text);
        ASSERT_EQ(size.has_value(), c.read) << c.text;
        // The zeros of the refused cases are only fillers and are not compared.
        if (size) {
            EXPECT_EQ(size->width, c.width) << c.text;
            EXPECT_EQ(size->height, c.height) << c.text;
        }
    }
}

}  // namespace
}  // namespace kvn
