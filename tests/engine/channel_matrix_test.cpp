// Channel matrix presets: the texts callers send, read into 18 rows of 64
// source-channel gains.
#include "engine/channel_matrix.h"
#include "model/api_error.h"

#include <gtest/gtest.h>

namespace kvn::test {
namespace {

// Where the preset puts gains: the (column, gain) pairs of an even (left)
// row and of an odd (right) row, which every row of that parity shares.
struct Layout {
    // Columns count from 0, so source channel 3 is column 2. Zero gains are left out.
    std::vector<std::pair<int, double>> left, right;
    bool operator==(const Layout&) const = default;
};

std::optional<Layout> layoutOf(const std::vector<std::vector<double>>& matrix)
{
    // The empty matrix is kept apart from a full-sized one without gains, which would give a
    // Layout with two empty sides.
    if (matrix.empty())
        return std::nullopt;
    EXPECT_EQ(matrix.size(), 18u);
    Layout layout;
    for (std::size_t row = 0; row < matrix.size(); ++row) {
        EXPECT_EQ(matrix[row].size(), 64u);
        std::vector<std::pair<int, double>> gains;
        for (std::size_t c = 0; c < matrix[row].size(); ++c)
            if (matrix[row][c] != 0)
                gains.emplace_back(int(c), matrix[row][c]);
        std::vector<std::pair<int, double>>& side = row % 2 ? layout.right : layout.left;
        // Rows 0 and 1 set the left and right side; rows 2 to 17 are then checked against the side
        // of their parity, so row 16 has to equal row 0.
        if (row < 2)
            side = gains;
        EXPECT_EQ(gains, side) << "row " << row;
    }
    return layout;
}

TEST(ChannelMatrix, PresetTextsGiveTheirLayouts)
{
    struct Case {
        const char* text;
        std::optional<Layout> expected;  // none: the empty matrix
    };
    const Layout stereo{{{0, 1}}, {{1, 1}}};
    // A pair feeds its first channel to the left rows and its second to the right: "3 + 4" gives
    // columns 2 and 3. A single channel feeds both sides and is clamped to 1 to 64, so "ch0" lands
    // in column 0 and "ch 100" in column 63. A number wins over the word before it: "mono 3" is
    // channel 3, not the half-and-half mix.
    const Case cases[] = {
        {"1+2", stereo},
        {"1 + 2", stereo},
        {"Channels 3 +\t4 (rear)", Layout{{{2, 1}}, {{3, 1}}}},  // found anywhere
        {"64+64", Layout{{{63, 1}}, {{63, 1}}}},
        {"Mono", Layout{{{0, 0.5}, {1, 0.5}}, {{0, 0.5}, {1, 0.5}}}},
        {"mono mix", Layout{{{0, 0.5}, {1, 0.5}}, {{0, 0.5}, {1, 0.5}}}},
        {"LEFT", Layout{{{0, 1}}, {{0, 1}}}},
        {"right", Layout{{{1, 1}}, {{1, 1}}}},
        {"Swap", Layout{{{1, 1}}, {{0, 1}}}},
        {"CH 3", Layout{{{2, 1}}, {{2, 1}}}},
        {"channel3", Layout{{{2, 1}}, {{2, 1}}}},
        {"mono 3", Layout{{{2, 1}}, {{2, 1}}}},
        {"ch0", Layout{{{0, 1}}, {{0, 1}}}},
        {"ch 100", Layout{{{63, 1}}, {{63, 1}}}},
        {"ch 99999999999999999999", Layout{{{63, 1}}, {{63, 1}}}},
        {"Default", std::nullopt},
        {"current", std::nullopt},
        {"", std::nullopt},
        {"Stereo", std::nullopt},
        {" mono", std::nullopt},  // not trimmed
        {"ch 3x", std::nullopt},
        {"1+", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layoutOf(parseChannelMatrix(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(ChannelMatrix, PairsOutsideTheMatrixAreRefused)
{
    // Unlike a single channel, a pair is not clamped: either number out of range throws, including
    // one too large for a 64-bit integer.
    for (const char* text : {"0+2", "70+2", "0+99", "1+65", "99999999999999999999+1"}) {
        try {
            parseChannelMatrix(text);
            ADD_FAILURE() << text << ": no error";
        } catch (const ApiError& e) {
            EXPECT_STREQ(e.what(), "Channel matrix channels must be 1 to 64") << text;
        }
    }
}

TEST(ChannelMatrix, ALongTextIsScannedWithoutRecursion)
{
    // A matcher that recursed for each character could exhaust the stack on these 1048576 digits.
    // The number is also far out of range, so the expected end is the ordinary refusal.
    std::string text(1 << 20, '7');  // a pair whose first number is a megabyte long
    text += "+2";
    EXPECT_THROW(parseChannelMatrix(text), ApiError);
    // Here the pair comes only after a megabyte of letters and still has to be found.
    std::string words(1 << 20, 'x');
    words += "3+4";
    EXPECT_EQ(layoutOf(parseChannelMatrix(words)), (Layout{{{2, 1}}, {{3, 1}}}));
    EXPECT_EQ(layoutOf(parseChannelMatrix(std::string(1 << 20, ' '))), std::nullopt);
}

}  // namespace
}  // namespace kvn::test
