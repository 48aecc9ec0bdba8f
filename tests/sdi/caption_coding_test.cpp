// The caption encoder of an output and the CEA-708 service decoder.
#include "devices/sdi/captions.h"
#include "sdi_bytes.h"

#include <gtest/gtest.h>

using namespace kvn::sdi;
using kvn::sdi::test::bytes;
using kvn::sdi::test::hexOf;

namespace {

// The encoder's CEA-608 pairs shown on a fresh decoder's CC1.
std::string shownOn608(const CaptionEncoder& e)
{
    CaptionDecoder d;
    for (const BytePair& p : e.queue608)
        decode608Pair(d, 1, p[0], p[1]);
    return cea608Text(d, 1);
}

// The encoder's CEA-708 chunks read back as the text of service 1.
std::string shownOn708(const CaptionEncoder& e)
{
    CaptionDecoder d;
    // Each chunk is decoded as a service block of its own, so no chunk may end inside a command:
    // the decoder drops a command cut off by the end of its block.
    for (const Bytes& chunk : e.queue708)
        decodeServiceBlock(d, 1, chunk);
    return serviceText(d, 1);
}

// Three controls, each sent twice: 14 25 (roll-up, two rows), 14 2D (carriage return) and 14 60
// (cursor to row 15). The top bit is odd parity, so 0x2D with four bits set becomes AD while 0x25
// with three stays 25.
constexpr const char* kHelloControls = "94 25 94 25 94 AD 94 AD 94 E0 94 E0";

TEST(SdiCaptionEncoder, SendsRollUpLinesAndWindowText)
{
    CaptionEncoder e;
    e.sendText("Hello");
    EXPECT_EQ(hexOf(e.queue608), std::string(kHelloControls) + " C8 E5 EC EC EF 80");
    EXPECT_EQ(hexOf(e.queue708), "98 38 E3 32 72 1F 11 48 65 6C 6C 6F 03");
    EXPECT_EQ(e.queue708.size(), 7u);  // the window, one chunk per character, the end of text
    EXPECT_TRUE(e.rollUpSent);
    EXPECT_TRUE(e.windowDefined);

    // Only the queues are emptied; rollUpSent and windowDefined stay set. The next caption
    // therefore omits 94 25 and the window definition, and its CEA-708 part opens with a carriage
    // return (0D).
    e.queue608.clear();
    e.queue708.clear();
    e.sendText("Hi");
    EXPECT_EQ(hexOf(e.queue608), "94 AD 94 AD 94 E0 94 E0 C8 E9");
    EXPECT_EQ(hexOf(e.queue708), "0D 48 69 03");

    e.queue608.clear();
    e.queue708.clear();
    e.clear();
    EXPECT_EQ(hexOf(e.queue608), "94 2C 94 2C");
    EXPECT_EQ(hexOf(e.queue708), "88 01");
    EXPECT_TRUE(e.rollUpSent && e.windowDefined);
}

TEST(SdiCaptionEncoder, CharactersWithoutABasicForm)
{
    struct Case {
        const char* what;
        const char* text;
        const char* pairs;  // after the six control pairs
        const char* shown;  // on a CEA-608 decoder
    };
    // An extended code overwrites the character before it, so '?' (3F, BF with parity) goes first,
    // and a waiting 'a' is flushed ahead of that to keep the order. The note takes a cell of its
    // own and needs no fallback.
    const Case cases[] = {
        {"an extended code after its fallback", "*", "BF 80 92 A8 92 A8", "*"},
        {"a waiting character flushed first", "a*", "61 80 BF 80 92 A8 92 A8", "a*"},
        {"a special character", "\xE2\x99\xAA!", "91 37 91 37 A1 80", "\xE2\x99\xAA!"},
        {"no form at all", "\xE4\xB8\xAD", "BF 80", "?"},
        {"Cyrillic transliterated", "\xD0\x81\xD0\xB6", "D9 EF 7A 68", "Yozh"},
        {"an empty caption", "", "", ""},
    };
    for (const Case& c : cases) {
        CaptionEncoder e;
        e.sendText(c.text);
        EXPECT_EQ(hexOf(e.queue608), std::string(kHelloControls) + (c.pairs[0] ? " " : "") + c.pairs) << c.what;
        EXPECT_EQ(shownOn608(e), c.shown) << c.what;
    }
    CaptionEncoder e;
    e.sendText("\xD0\x81\xD0\xB6");
    // CEA-708 needs no transliteration: 18 introduces a 16-bit code, high byte first, so U+0401
    // travels as 18 04 01.
    EXPECT_EQ(hexOf(e.queue708), "98 38 E3 32 72 1F 11 18 04 01 18 04 36 03");
    EXPECT_EQ(shownOn708(e), "\xD0\x81\xD0\xB6");
}

TEST(SdiCaptionEncoder, BreaksLinesAtThirtyTwoCharacters)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // The first text breaks after 30 characters, since "the" would end at 34, and loses that
    // space. The third has its space after only five characters and is cut at 32 instead (6 + 21
    // letters + 5 digits).
    const Case cases[] = {
        {"The quick brown fox jumps over the lazy dog", "The quick brown fox jumps over\nthe lazy dog"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\naaaaaaaa"},
        {"abcde fghijklmnopqrstuvwxyz0123456789", "abcde fghijklmnopqrstuvwxyz01234\n56789"},
        {"exactly thirty-two characters ok", "exactly thirty-two characters ok"},
    };
    for (const Case& c : cases) {
        CaptionEncoder e;
        e.sendText(c.text);
        EXPECT_EQ(shownOn608(e), c.shown) << c.text;
        EXPECT_EQ(shownOn708(e), c.text) << c.text;  // CEA-708 keeps the caption whole
    }
}

TEST(SdiCea708Service, DecodesServiceBlocks)
{
    struct Case {
        const char* what;
        const char* block;
        const char* text;
    };
    // Skipped parameters are mostly 41, the letter A: skipping too few bytes leaves a stray A in
    // the text, skipping too many loses the B or C that follows. 0C empties all lines, 0E just the
    // current one.
    const Case cases[] = {
        {"characters and carriage returns", "48 69 0D 0D 74 68 65 72 65", "Hi\nthere"},
        {"backspace", "48 69 08 6F", "Ho"},
        {"form feed", "48 0D 69 0C 21", "!"},
        {"delete to end of row", "48 0D 69 0E 21", "H\n!"},
        {"G1 and the note", "E9 7F", "\xC3\xA9\xE2\x99\xAA"},
        {"G2 characters", "10 25 10 39 10 76", "\xE2\x80\xA6\xE2\x84\xA2\xE2\x85\x9B"},
        {"G2 codes not listed and G3", "10 22 10 A0 41", "A"},
        {"extended controls skip their bytes", "10 08 41 42 10 18 41 41 41 43", "BC"},
        {"extended variable length", "10 90 03 41 41 41 42", "B"},
        {"a cut extended code stops", "41 10", "A"},
        {"a cut variable length stops", "41 10 90", "A"},
        {"a 16-bit character", "18 04 01 18 00 41", "\xD0\x81" "A"},
        {"a surrogate becomes U+FFFD", "18 D8 00", "\xEF\xBF\xBD"},
        {"a cut 16-bit character", "41 18 04", "A"},
        {"window commands skip their parameters", "98 41 41 41 41 41 41 97 41 41 41 41 91 41 41 41 90 41 41 42",
         "B"},
        {"clear windows empties the text", "41 0D 42 88 01 43", "C"},
        {"reset empties the text", "41 8F 43", "C"},
        {"delete windows empties the text", "41 8C 01 43", "C"},
        {"other C0 codes are ignored", "00 41 03 09", "A"},
        {"spaces and NULs trimmed", "20 41 20 18 00 00", "A"},
    };
    for (const Case& c : cases) {
        CaptionDecoder d;
        decodeServiceBlock(d, 1, bytes(c.block));
        EXPECT_EQ(serviceText(d, 1), c.text) << c.what;
    }
}

TEST(SdiCea708Service, KeepsFourLinesAndABoundedLine)
{
    CaptionDecoder d;
    decodeServiceBlock(d, 3, bytes("31 0D 32 0D 33 0D 34 0D 35 0D 0D"));
    // The surplus 0D on an empty line stores nothing, or it would have pushed out "2" as well.
    EXPECT_EQ(serviceText(d, 3), "2\n3\n4\n5");
    EXPECT_EQ(d.services[3].lines.size(), 4u);

    // A service that positions its pen instead of sending carriage returns.
    decodeServiceBlock(d, 2, Bytes(5000, 'a'));
    decodeServiceBlock(d, 2, bytes("5A"));
    const std::string text = serviceText(d, 2);
    // An overlong line loses its oldest characters, so the newest, Z, is still there.
    EXPECT_EQ(text.size(), 512u);
    EXPECT_EQ(text.back(), 'Z');

    decodeServiceBlock(d, 6, {});  // an empty block still marks the service
    decodeServiceBlock(d, 0, bytes("41"));
    decodeServiceBlock(d, 7, bytes("41"));
    // Services 0 and 7 lie outside the range 1 to 6 and leave no trace. The list follows the
    // service numbers, not the order of arrival 3, 2, 6.
    EXPECT_EQ(activeCaptionChannels(d), (std::vector<std::string>{"S2", "S3", "S6"}));
    EXPECT_EQ(serviceText(d, 0), "");
    EXPECT_EQ(serviceText(d, 7), "");
}

}  // namespace
