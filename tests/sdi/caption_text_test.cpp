// The character repertoires, the UTF-8 / UTF-32 conversions, the teletext
// Hamming codes (judged by libzvbi's decoders) and payload hexadecimal.
#include "devices/sdi/caption_chars.h"
#include "devices/sdi/hamming.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/utf32.h"

#include <gtest/gtest.h>
#include <libzvbi.h>

using namespace kvn::sdi;

namespace {

TEST(SdiCaptionText, Cea608CodesOfCodePoints)
{
    struct Case {
        char32_t code;
        BytePair pair;
    };
    // A zero second byte marks a one-byte basic character, and {0, 0} means no form at all. '*'
    // cannot travel as 0x2A because the basic set has U+00E1 there, hence its extended pair.
    const Case cases[] = {
        {U'A', {0x41, 0}},
        {U'*', {0x12, 0x28}},      // ASCII the basic set lacks
        {U'~', {0x13, 0x2F}},
        {U'`', {0x12, 0x26}},
        {U'\u00E1', {0x2A, 0}},    // the basic set's own accents
        {U'\u2588', {0x7F, 0}},
        {U'\u266A', {0x11, 0x37}}, // special
        {U'\u00AE', {0x11, 0x30}},
        {U'\u00C1', {0x12, 0x20}}, // extended, first table
        {U'\u00C9', {0x12, 0x21}},
        {U'\u00C4', {0x13, 0x30}}, // extended, second table
        {U'\u2518', {0x13, 0x3F}},
        {U'\u00A0', {0, 0}},       // the transparent space is never produced
        {U'\u4E2D', {0, 0}},
        {U'\u0416', {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cea608Code(c.code), c.pair) << std::hex << unsigned(c.code);
}

TEST(SdiCaptionText, EveryCea608CharacterRoundTrips)
{
    // Whatever cea608Code produces reads back as the same code point, but
    // for the grave accent, which travels as the left quotation mark.
    for (char32_t c = 0x20; c < 0x3000; ++c) {
        const BytePair p = cea608Code(c);
        if (p == BytePair{0, 0})
            continue;
        const char32_t back = p[1] == 0 ? cea608FromByte(p[0]) : cea608TwoByteChar(p[0], p[1]);
        EXPECT_EQ(back, c == U'`' ? U'\u2018' : c) << std::hex << unsigned(c);
    }
    EXPECT_EQ(cea608FromByte(0x5C), U'\u00E9');
    EXPECT_EQ(cea608FromByte(0x41), U'A');
    // The transparent space still reads back as a plain space. A control pair such as 14 20 gives
    // 0, which tells it apart from a character.
    EXPECT_EQ(cea608TwoByteChar(0x11, 0x39), U' ');
    EXPECT_EQ(cea608TwoByteChar(0x14, 0x20), 0u);
}

TEST(SdiCaptionText, CyrillicTransliteration)
{
    EXPECT_EQ(transliterate(U'\u0401'), "Yo");
    EXPECT_EQ(transliterate(U'\u0436'), "zh");
    EXPECT_EQ(transliterate(U'\u0429'), "Shch");
    EXPECT_EQ(transliterate(U'\u042F'), "Ya");
    EXPECT_EQ(transliterate(U'\u044F'), "ya");
    EXPECT_EQ(transliterate(U'\u042A'), "");  // hard sign: dropped
    EXPECT_EQ(transliterate(U'\u044C'), "");  // soft sign
    // nullopt means the code point is not covered, an empty string that it is covered and adds
    // nothing; callers must keep the two apart. U+0400 is Cyrillic and still not covered.
    EXPECT_EQ(transliterate(U'A'), std::nullopt);
    EXPECT_EQ(transliterate(U'\u0400'), std::nullopt);
}

TEST(SdiCaptionText, Utf8ToUtf32IsLenient)
{
    EXPECT_EQ(utf8ToUtf32("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), U"A\u00E9\u20AC\U0001F600");
    EXPECT_EQ(utf8ToUtf32("a\x80" "b"), U"ab");                  // stray continuation byte skipped
    // E2 contributes 2 and 82 contributes 2, so (2 << 6) | 2 = 0x82. On the next line C3
    // contributes 3 and '(' its low six bits 0x28, so 0xC0 | 0x28 = 0xE8.
    EXPECT_EQ(utf8ToUtf32("\xE2\x82"), std::u32string(1, 0x82));  // cut short: what was collected
    EXPECT_EQ(utf8ToUtf32("\xC3(" ), std::u32string(1, 0xE8));    // continuation not checked
}

TEST(SdiCaptionText, Utf32ToUtf8IsAlwaysValid)
{
    EXPECT_EQ(utf32ToUtf8(U"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Written as numbers because a U"" literal cannot name surrogates or values above 0x10FFFF.
    // Each of them yields one U+FFFD.
    const std::u32string bad{0xD800, U'x', 0xDFFF, 0x110000, 0xFFFFFFFF};
    EXPECT_EQ(utf32ToUtf8(bad), "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(SdiCaptionText, Hamming84AgreesWithLibzvbi)
{
    // 0x15 encodes 0, and 0x14 is one bit off, so it is corrected. 0x00 is one bit from 0x02, the
    // code of 1. 0x01 is two bits from both and is refused.
    EXPECT_EQ(hamming84Decode(0x15), 0);
    EXPECT_EQ(hamming84Decode(0x14), 0);
    EXPECT_EQ(hamming84Decode(0x00), 1);
    EXPECT_EQ(hamming84Decode(0x01), -1);
    for (int byte = 0; byte < 256; ++byte) {
        const int theirs = vbi_unham8(static_cast<unsigned>(byte));
        EXPECT_EQ(hamming84Decode(static_cast<std::uint8_t>(byte)), theirs < 0 ? -1 : theirs) << byte;
    }
}

TEST(SdiCaptionText, Hamming2418CorrectsOneBitAndRefusesTwo)
{
    // Steps of 37 sample 7085 of the 262144 possible values, each tried with all 24 single-bit
    // errors.
    for (unsigned data = 0; data < (1u << 18); data += 37) {
        std::uint8_t code[3];
        vbi_ham24p(code, data);
        ASSERT_EQ(hamming2418Decode(code[0], code[1], code[2]), int(data));
        const unsigned word = code[0] | code[1] << 8 | code[2] << 16;
        for (int a = 0; a < 24; ++a) {
            const unsigned one = word ^ (1u << a);
            ASSERT_EQ(hamming2418Decode(one & 0xFF, (one >> 8) & 0xFF, one >> 16), int(data)) << data << " bit " << a;
            // The offset 1 + data % 23 runs from 1 to 23, so b is a different bit from a, at a
            // distance that varies with the data: data 37 gives 15, and a = 12 pairs with bit 3.
            const int b = (a + 1 + data % 23) % 24;
            const unsigned two = one ^ (1u << b);
            if (b != a) {
                ASSERT_EQ(hamming2418Decode(two & 0xFF, (two >> 8) & 0xFF, two >> 16), -1) << data << " bits " << a << b;
            }
        }
    }
}

TEST(SdiCaptionText, HexadecimalText)
{
    struct Case {
        const char* text;
        const char* bytes;
        bool ok;
    };
    // A lone digit before a separator or the end is a byte of its own ("3:f" gives 03 0F). An
    // unknown letter clears ok but does not split a pair, so "1g2" still gives 12.
    const Case cases[] = {
        {"0x1A 2b-3:f", "1A 2B 03 0F", true},
        {"1g2", "12", false},
        {"0X12", "01 02", false},  // the pending 0 survives the unknown X
        {"96\t69,0d", "96 69 0D", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check passes only if parseHex
        // really writes it.
        bool ok = !c.ok;
        EXPECT_EQ(hexDump(parseHex(c.text, &ok), 64), c.bytes) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // 64 bytes take 64 * 3 - 1 = 191 characters; the space and the three UTF-8 bytes of the
    // ellipsis add 4.
    EXPECT_EQ(hexDump(Bytes(70, 0xAB), 64).size(), 64 * 3 - 1 + 4u);
    EXPECT_EQ(hexDump(Bytes(70, 0xAB), 64).substr(64 * 3 - 3), "AB \u2026");
    EXPECT_EQ(hexDump(Bytes{1, 2}, 2), "01 02");
}

}  // namespace
