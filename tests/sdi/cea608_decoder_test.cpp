// CEA-608 pairs into the channel screens.
#include "devices/sdi/captions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace kvn::sdi;

namespace {

using Pairs = std::initializer_list<BytePair>;

void feed(CaptionDecoder& d, Pairs pairs, int field = 1)
{
    for (const BytePair& p : pairs)
        decode608Pair(d, field, p[0], p[1]);
}

std::string row(const CaptionMemory& memory, int r)
{
    std::string out;
    for (const char32_t c : memory[r])
        out += c == 0 ? '.' : static_cast<char>(c);
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

constexpr BytePair RU2{0x14, 0x25}, RU3{0x14, 0x26}, CR{0x14, 0x2D}, RCL{0x14, 0x20}, EOC{0x14, 0x2F},
    EDM{0x14, 0x2C}, BS{0x14, 0x21}, PAC15{0x14, 0x60}, PAC1{0x11, 0x40};

TEST(SdiCea608, DoubledControlPairsActOnce)
{
    struct Case {
        const char* what;
        Pairs pairs;
        int rows;  // rows of text left after "AB" on row 15 and the pairs
    };
    // Each CR of roll-up 2 pushes the line one row up; two CRs leave row 14 and 13 empty.
    const Case cases[] = {
        {"twice acts once", {CR, CR}, 1},
        {"three times acts twice", {CR, CR, CR}, 0},
        {"a printable pair between makes the second act", {CR, {0x20, 0x20}, CR}, 0},
        {"a null pair between keeps the second a repeat", {CR, {0x80, 0x80}, CR}, 1},
        {"parity bits do not matter", {{0x94, 0xAD}, CR}, 1},
    };
    for (const Case& c : cases) {
        CaptionDecoder d;
        feed(d, {RU2, {'A', 'B'}});
        feed(d, c.pairs);
        EXPECT_EQ(cea608Text(d, 1).empty(), c.rows == 0) << c.what << ": " << cea608Text(d, 1);
    }
}

TEST(SdiCea608, RollUpCarriageReturnKeepsItsDepth)
{
    CaptionDecoder d;
    feed(d, {RU3});
    Cea608Channel& ch = d.channels[0];
    for (int r = 0; r < 15; ++r)
        ch.displayed[r].fill(U'a' + r);
    feed(d, {CR});
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(row(ch.displayed, r), "") << r;
    EXPECT_EQ(row(ch.displayed, 12), std::string(32, 'n'));
    EXPECT_EQ(row(ch.displayed, 13), std::string(32, 'o'));
    EXPECT_EQ(row(ch.displayed, 14), "");
    EXPECT_EQ(ch.cursorColumn, 0);

    // RU2 while rolling up only changes the depth.
    feed(d, {RU2, {'X', 0x80}});
    EXPECT_EQ(ch.rollUpRows, 2);
    std::string expected(32, 'n');
    expected.append(1, '\n').append(32, 'o').append("\nX");
    EXPECT_EQ(cea608Text(d, 1), expected);
}

TEST(SdiCea608, PopOnShowsItsCaptionAtEndOfCaption)
{
    CaptionDecoder d;
    feed(d, {RU2, PAC15, {'U', 'p'}});
    feed(d, {RCL, PAC1, {'N', 'e'}, {'w', 0x80}});
    EXPECT_EQ(cea608Text(d, 1), "Up");  // loaded, not shown
    feed(d, {EOC});
    EXPECT_EQ(cea608Text(d, 1), "New");
    EXPECT_EQ(row(d.channels[0].nonDisplayed, 14), "Up");  // the previous screen
    feed(d, {RU3});  // out of pop-on: both memories cleared, cursor home
    EXPECT_EQ(cea608Text(d, 1), "");
    EXPECT_EQ(row(d.channels[0].nonDisplayed, 14), "");
    EXPECT_EQ(d.channels[0].cursorRow, 14);
    EXPECT_EQ(d.channels[0].rollUpRows, 3);
}

TEST(SdiCea608, PreambleAddressCodesPlaceTheCursor)
{
    struct Case {
        BytePair pac;
        int row;
        int column;
    };
    const Case cases[] = {
        {{0x14, 0x70}, 14, 0}, {{0x14, 0x7E}, 14, 28}, {{0x11, 0x40}, 0, 0},   {{0x11, 0x60}, 1, 0},
        {{0x10, 0x40}, 10, 0}, {{0x13, 0x52}, 11, 4},  {{0x17, 0x7F}, 9, 28},  {{0x1C, 0x50}, 13, 0},
    };
    for (const Case& c : cases) {
        CaptionDecoder d;
        feed(d, {c.pac});
        const Cea608Channel& ch = d.channels[c.pac[0] & 0x08 ? 1 : 0];
        EXPECT_EQ(ch.cursorRow, c.row) << std::hex << int(c.pac[0]) << " " << int(c.pac[1]);
        EXPECT_EQ(ch.cursorColumn, c.column) << std::hex << int(c.pac[0]) << " " << int(c.pac[1]);
        EXPECT_TRUE(ch.hasText);
    }
    // 0x10 with 0x60..0x7F only selects the channel and counts as the last control pair.
    CaptionDecoder d;
    feed(d, {{0x18, 0x60}});
    EXPECT_EQ(d.fieldChannel[0], 1);
    EXPECT_EQ(d.lastControl[0], 0x1860);
    EXPECT_FALSE(d.channels[1].hasText);
}

TEST(SdiCea608, RollUpWindowMovesWithThePreamble)
{
    CaptionDecoder d;
    feed(d, {RU2, PAC15, {'o', 'n'}, {'e', 0x80}, CR, {'t', 'w'}, {'o', 0x80}});
    feed(d, {{0x11, 0x60}});  // row 2 (index 1)
    const Cea608Channel& ch = d.channels[0];
    EXPECT_EQ(row(ch.displayed, 0), "one");
    EXPECT_EQ(row(ch.displayed, 1), "two");
    EXPECT_EQ(cea608Text(d, 1), "one\ntwo");
}

TEST(SdiCea608, CharactersStayInsideTheScreen)
{
    CaptionDecoder d;
    feed(d, {RU2, PAC15});
    for (int i = 0; i < 25; ++i)
        feed(d, {{'a', 'b'}});
    const Cea608Channel& ch = d.channels[0];
    EXPECT_EQ(ch.cursorColumn, 31);
    std::string fifty;  // columns 0..30, then every later character on column 31
    for (int i = 0; i < 16; ++i)
        fifty += "ab";
    EXPECT_EQ(row(ch.displayed, 14), fifty);

    // An extended character at column 0 stays there.
    CaptionDecoder e;
    feed(e, {RU2, PAC15, {0x12, 0x21}});
    EXPECT_EQ(cea608Text(e, 1), "\xC3\x89");
    // ...and elsewhere replaces the character before it.
    feed(e, {{'a', 0x80}, {0x13, 0x30}});
    EXPECT_EQ(cea608Text(e, 1), "\xC3\x89\xC3\x84");

    // A cursor put outside the screen is brought back before a write.
    CaptionDecoder f;
    f.channels[0].cursorRow = 40;
    f.channels[0].cursorColumn = -3;
    feed(f, {{'Z', 0x80}});
    EXPECT_EQ(row(f.channels[0].displayed, 14), "Z");
}

TEST(SdiCea608, EditingCodes)
{
    struct Case {
        const char* what;
        Pairs pairs;
        const char* text;
    };
    const Case cases[] = {
        {"backspace", {{'a', 'b'}, {'c', 0x80}, BS}, "ab"},
        {"backspace at column 0", {BS, {'a', 0x80}}, "a"},
        {"delete to end of row", {{'a', 'b'}, {'c', 'd'}, {0x14, 0x70}, {0x17, 0x22}, {0x14, 0x24}}, "ab"},
        {"erase displayed memory", {{'a', 'b'}, EDM}, ""},
        {"tab offset 2", {{'a', 0x80}, {0x17, 0x22}, {'b', 0x80}}, "a  b"},
        {"mid-row code writes a space", {{'a', 0x80}, {0x11, 0x20}, {'b', 0x80}}, "a b"},
        {"special character", {{0x11, 0x37}}, "\xE2\x99\xAA"},
        {"transparent space", {{'a', 0x80}, {0x11, 0x39}, {'b', 0x80}}, "a b"},
        {"basic-set accents", {{0x5C, 0x7E}}, "\xC3\xA9\xC3\xB1"},
        {"data services are ignored", {{0x01, 0x02}, {'a', 0x80}}, "a"},
    };
    for (const Case& c : cases) {
        CaptionDecoder d;
        feed(d, {RU2, PAC15});
        feed(d, c.pairs);
        EXPECT_EQ(cea608Text(d, 1), c.text) << c.what;
    }
}

TEST(SdiCea608, ChannelsAndFields)
{
    CaptionDecoder d;
    feed(d, {{'o', 'n'}, {'e', 0x80}});           // before any control pair: CC1
    feed(d, {{'t', 'h'}, {'r', 'e'}}, 2);          // field 2: CC3
    feed(d, {{0x1C, 0x25}, {0x1C, 0x70}, {'f', 'o'}, {'u', 'r'}}, 2);  // channel bit on field 2: CC4
    feed(d, {{0x1C, 0x25}, {0x1C, 0x70}, {'t', 'w'}, {'o', 0x80}}, 1);  // channel bit on field 1: CC2
    EXPECT_EQ(cea608Text(d, 1), "one");
    EXPECT_EQ(cea608Text(d, 2), "two");
    EXPECT_EQ(cea608Text(d, 3), "thre");
    EXPECT_EQ(cea608Text(d, 4), "four");
    EXPECT_EQ(cea608Text(d, 0), "");
    EXPECT_EQ(cea608Text(d, 5), "");
    EXPECT_EQ(activeCaptionChannels(d), (std::vector<std::string>{"CC1", "CC2", "CC3", "CC4"}));

    // A channel holding only spaces has text to report but none to show.
    CaptionDecoder s;
    feed(s, {{' ', ' '}});
    EXPECT_EQ(cea608Text(s, 1), "");
    EXPECT_EQ(activeCaptionChannels(s), std::vector<std::string>{"CC1"});
}

}  // namespace
