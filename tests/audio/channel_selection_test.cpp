// Channel selections and virtual-input labels: the texts users and settings
// files write, read with bounds.
#include "audio/channel_selection.h"
#include "audio/virtual_audio.h"

#include <gtest/gtest.h>

namespace kvn::test {
namespace {

TEST(ChannelSelectionTest, ReadsPairsSingleChannelsAndEverythingElseAsTheFirstPair)
{
    struct Case {
        const char* selection;
        int first;
        bool single;
    };
    const Case cases[] = {
        {"1 + 2", 0, false},
        {"3 + 4", 2, false},
        {"3 + 9", 2, false},   // a pair is its first channel and the next
        {"3+7", 2, false},
        {"out 7\t+\n8", 6, false},  // found anywhere, any blanks
        {"12 3 + 4", 2, false},  // the first number that starts a pair
        {"5", 4, true},
        {"0", 0, true},
        {"1", 0, true},
        {"ch 12", 11, true},
        {"All", 0, false},
        {"", 0, false},
        {"left + right", 0, false},
        {"254", 253, true},
        // Beyond any device or any integer: the pair 1 + 2, never a wrapped number.
        {"255", 0, false},
        {"99999999999", 0, false},
        {"2147483648 + 2147483649", 0, false},
        {"99999999999999999999999999 + 1", 0, false},
    };
    for (const Case& c : cases) {
        const ChannelSelection selection = parseChannelSpec(c.selection);
        EXPECT_EQ(selection.first, c.first) << '"' << c.selection << '"';
        EXPECT_EQ(selection.single, c.single) << '"' << c.selection << '"';
    }
}

TEST(VirtualInputTest, AcceptsOnlyTheEightNumberedNamesAsScanfWouldReadThem)
{
    struct Case {
        const char* label;
        int slot;  // −1: not a virtual input
    };
    const Case cases[] = {
        {"Kavren Audio In 1", 0},
        {"Kavren Audio In 8", 7},
        {"Kavren Audio In  3", 2},   // blanks before the number
        {"Kavren Audio In +3", 2},   // a sign
        {"Kavren Audio In 03", 2},
        {"KavrenAudioIn3", 2},       // a blank in the pattern takes none too
        {"Kavren Audio In 9", -1},
        {"Kavren Audio In 0", -1},
        {"Kavren Audio In -3", -1},
        {"Kavren Audio In 3 ", -1},  // anything after the number
        {"Kavren Audio In 3x", -1},
        {"Kavren Audio In ", -1},
        {"Kavren Audio In x", -1},
        {"kavren audio in 3", -1},
        {"Kavren Audio In 99999999999999999999", -1},  // no overflow
        {"Kavren Audio In 4294967297", -1},            // would wrap to 1 in 32 bits
    };
    for (const Case& c : cases) {
        int slot = -1;
        const bool parsed = parseVirtualInput(c.label, slot);
        EXPECT_EQ(parsed, c.slot >= 0) << '"' << c.label << '"';
        if (parsed) {
            EXPECT_EQ(slot, c.slot) << '"' << c.label << '"';
        }
    }
    EXPECT_EQ(virtualInputName(0), "Kavren Audio In 1");
    EXPECT_EQ(virtualInputName(7), "Kavren Audio In 8");
}

TEST(VirtualInputTest, OpeningOneFailsWithItsName)
{
    const VirtualAudioInput input(2, nullptr);
    EXPECT_FALSE(input.ok);
    EXPECT_EQ(input.error, "Kavren Audio In 3 is only available on macOS");
    EXPECT_FALSE(virtualAudioStatus().inputsAvailable);
}

}  // namespace
}  // namespace kvn::test
