// The OSC codec against bytes that liblo 0.31 put on the wire (captured from
// its UDP sends), and the decoder's, typer's and matcher's edge rules.
#include "remote/osc/osc_codec.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::osc;

namespace {

// Holds the OSC codec to captured packets and to tables of edge cases. Packets come from hex text,
// from literal bytes or from a helper that frames elements into a bundle and can nest its own
// output. One decoding helper keeps the result, the error text and the messages together, so a
// test can also look at what was decoded before a fault. Expected arguments are built by a short
// constructor function and compared as type tags and display text. The later tests leave packets
// aside and check argument texts, typed free text and address patterns.
std::string unhex(std::string_view hex)
{
    std::string out;
    // Two digits make a byte, "2f" giving 47 or '/', and an odd last digit is left out. Testing k
    // + 1 avoids size() - 1, which would wrap round for an empty string.
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        out.push_back(char(std::stoi(std::string(hex.substr(k, 2)), nullptr, 16)));
    return out;
}

// liblo: Message('/kvn/fade', 2000, f 0.5, 'hi', b [1,2,3], m (0,0x90,0x3c,0x7f),
// h 1<<40, d 2.5, True, False, None, I, t 7 (seconds), c 'A', S 'sym')
const char* kLibloAll =
    "2f6b766e2f666164650000002c696673626d686454464e4974635300000007d03f00000068690000000000030102"
    "030000903c7f0000010000000000400400000000000000000007000000000000004173796d00";
// liblo: Bundle(Message('/a', -1), Message('/b', 'x')) sent immediately
const char* kLibloBundle =
    "2362756e646c650000000000000000000000000c2f6100002c690000ffffffff0000000c2f6200002c73000078000000";

// Only the field that suits the tag is filled: i for whole numbers, characters, MIDI, colours,
// time tags and true, d for f and d, s for text and blob bytes. The others stay zero or empty.
OscArg A(char tag, std::int64_t i = 0, double d = 0, std::string s = {}) { return OscArg{tag, i, d, std::move(s)}; }

// messages may hold entries even when ok is false.
struct Decoded {
    bool ok;
    std::string error;
    std::vector<OscTimedMessage> messages;
};

Decoded decode(const std::string& bytes)
{
    Decoded d;
    d.ok = parsePacket(bytes.data(), bytes.size(), d.messages, &d.error);
    return d;
}

// Writes the 8-byte marker, the time tag as 64 bits and each element behind its 32-bit size, both
// with the high byte first. The result can itself be an element, which is how the tests nest
// bundles.
std::string bundle(std::uint64_t tag, const std::vector<std::string>& elements)
{
    // The explicit length keeps the NUL that belongs to the marker.
    std::string out("#bundle\0", 8);
    // Shifts run from 56 down to 0, so a tag of 5 gives seven zero bytes and then 5.
    for (int k = 7; k >= 0; --k)
        out.push_back(char(tag >> (8 * k)));
    for (const std::string& e : elements) {
        const auto n = std::uint32_t(e.size());
        out += std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        out += e;
    }
    return out;
}

}  // namespace

TEST(OscCodec, EncodesAndDecodesLibloBytes)
{
    // MIDI is packed with its first byte highest, so 0, 0x90, 0x3c, 0x7f becomes 0x00903c7f. A
    // time tag has its seconds in the upper 32 bits, so 7 seconds is 7 << 32, shown below as
    // 30064771072.
    const OscMessage all{"/kvn/fade",
                         {A('i', 2000), A('f', 0, 0.5), A('s', 0, 0, "hi"), A('b', 0, 0, std::string("\1\2\3")),
                          A('m', 0x00903c7f), A('h', 1LL << 40), A('d', 0, 2.5), A('T', 1), A('F'), A('N'), A('I'),
                          A('t', 7LL << 32), A('c', 'A'), A('S', 0, 0, "sym")}};
    EXPECT_EQ(encodeMessage(all), unhex(kLibloAll));
    // A message without arguments still carries its type tag string, a lone comma padded to four
    // bytes.
    EXPECT_EQ(encodeMessage({"/kvn/ping", {}}), unhex("2f6b766e2f70696e670000002c000000"));

    const Decoded d = decode(unhex(kLibloAll));
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.messages.size(), 1u);
    // A message outside a bundle has no time tag of its own and gets 1, the OSC value for
    // "immediately".
    EXPECT_EQ(d.messages[0].timeTag, 1u);
    EXPECT_EQ(typeTags(d.messages[0].args), ",ifsbmhdTFNItcS");
    EXPECT_EQ(argsText(d.messages[0].args),
              "2000  0.5  \"hi\"  <blob 3 bytes>  midi 00 90 3C 7F  1099511627776  2.5  true  false  nil  impulse"
              "  time 30064771072  65  \"sym\"");
    // Encoding the decoded arguments again must give the same bytes, so decoding lost nothing, not
    // even the difference between s and S.
    EXPECT_EQ(encodeMessage({d.messages[0].address, d.messages[0].args}), unhex(kLibloAll));

    const Decoded b = decode(unhex(kLibloBundle));
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.messages.size(), 2u);
    EXPECT_EQ(b.messages[0].address, "/a");
    EXPECT_EQ(b.messages[0].args[0].i, -1);
    EXPECT_EQ(b.messages[1].args[0].s, "x");
    EXPECT_EQ(b.messages[1].timeTag, 1u);  // a top-level time tag of 0 runs at once
}

// A text argument leaves as UTF-8 without NUL bytes, whatever the show
// holds: the feedback sends the inputs' names, the replies echo addresses.
TEST(OscCodec, TextArgumentsLeaveWellFormed)
{
    // U+FFFD in UTF-8, put in once for each rejected byte, not once for each sequence: the
    // surrogate ED A0 80 gives three and F4 90 80 80, beyond the last code point, gives four. A
    // NUL is dropped instead, since it would end the text on the wire.
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"Cam \xFF\xFE", "Cam " + r + r},
        {"\xC0\xAF", r + r},
        {"\xED\xA0\x80", r + r + r},
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"a\x80", "a" + r},
        {std::string("a\0b", 3), "ab"},
    };
    // The cleaned text can be longer than the original, so padding must follow the new length:
    // "a\x80" grows from 2 bytes to 4 and, with its NUL, takes 8 on the wire. The integer behind
    // the texts would be misread otherwise.
    for (const auto& [text, sent] : cases) {
        const OscMessage name{"/kvn/input/1/name", {A('s', 0, 0, text), A('S', 0, 0, text), A('i', 7)}};
        const Decoded d = decode(encodeMessage(name));
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.messages.size(), 1u);
        ASSERT_EQ(d.messages[0].args.size(), 3u);
        EXPECT_EQ(d.messages[0].args[0].s, sent);
        EXPECT_EQ(d.messages[0].args[1].s, sent);
        EXPECT_EQ(d.messages[0].args[2].i, 7) << "the arguments after it in their places";
    }
    EXPECT_EQ(decode(encodeMessage({"/b", {A('b', 0, 0, std::string("\xFF\0", 2))}})).messages[0].args[0].s,
              std::string("\xFF\0", 2))
        << "a blob's bytes are its own";
}

TEST(OscCodec, BadDatagramsFailWithTheirTextAndKeepEarlierMessages)
{
    const std::string ping = unhex("2f6b766e2f70696e670000002c000000");
    std::string tooDeep = bundle(5, {ping});
    std::string nine = tooDeep;
    // ping already sits in one bundle, and eight more make nine, the deepest nesting accepted. The
    // tenth, added below, is refused.
    for (int k = 0; k < 8; ++k)
        nine = bundle(5, {nine});
    tooDeep = bundle(5, {nine});
    // The four bytes after the tags hold no NUL, so the text does not end within the packet.
    const std::string unterminated("/a\0\0,s\0\0abcd", 12);
    // Each packet has one fault to be named. An element size of 6 fails though 8 bytes follow, as
    // it is not a multiple of 4; ff ff ff ff fails for reaching past the end; size 0 passes as a
    // size, and the empty element is then too short as a packet. Lengths are given explicitly
    // because the literals contain NULs.
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"/ab", "packet too short"},
        {std::string("xabcdefghi", 10), "size is not a multiple of 4"},
        {std::string("#bundlx\0\0\0\0\0\0\0\0\1", 16), "not an OSC packet"},
        {tooDeep, "bundles nested too deep"},
        {bundle(1, {}) + std::string("\0\0\0\x06", 4) + std::string("abcdefgh", 8), "bad bundle element size"},
        {std::string("#bundle\0\0\0\0\0\0\0\0\1\xff\xff\xff\xff", 20), "bad bundle element size"},
        {std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\0", 20), "packet too short"},
        {std::string("/abc", 4) + std::string("defg", 4), "bad address"},
        {std::string("/a\0\0xi\0\0", 8), "missing type tags"},
        {std::string("/a\0\0,i\0\0\0\0", 10), "truncated arguments"},
        {std::string("/a\0\0,b\0\0\xff\xff\xff\xff", 12), "truncated arguments"},
        {unterminated, "truncated arguments"},
        {std::string("/a\0\0,x\0\0", 8), "unknown type tag 'x'"},
        // The arguments of an open or a stray bracket are the sender's guess.
        {std::string("/a\0\0,s[[[[\0\0\0\0x\0\0\0", 16), "unbalanced array type tags"},
        {std::string("/a\0\0,s]\0x\0\0\0", 12), "unbalanced array type tags"},
        {std::string("/a\0\0,][\0", 8), "unbalanced array type tags"},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.bytes);
        EXPECT_FALSE(d.ok) << c.error;
        EXPECT_EQ(d.error, c.error);
    }
    // The first element's message survives a faulty second element.
    const Decoded half = decode(bundle(1, {ping, std::string("/b\0\0,x\0\0", 8)}));
    EXPECT_FALSE(half.ok);
    ASSERT_EQ(half.messages.size(), 1u);
    EXPECT_EQ(half.messages[0].address, "/kvn/ping");
    // Nine levels decode.
    EXPECT_TRUE(decode(nine).ok);
}

TEST(OscCodec, AcceptsTheLenientForms)
{
    EXPECT_TRUE(decode(std::string("/a\0\0", 4)).ok);             // no type tags at all
    EXPECT_TRUE(decode(std::string("/abcdef\0,\0", 10)).ok);      // a message may be any length
    EXPECT_TRUE(decode(std::string("/a\0\0,s\0\0hi\0", 11)).ok);  // string fill missing at the end
    const Decoded empty = decode(bundle(9, {}));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.messages.empty());

    // Keeps only the padded address of an encoded message and adds tags with an array by hand. The
    // 16 zero bytes are the data: four each for i, f and f and four for an empty string. The
    // brackets take no data and give no argument.
    const Decoded array = decode(encodeMessage({"/a", {A('i', 1), A('f'), A('f'), A('s')}}).substr(0, 4) +
                                 std::string(",i[ff]s\0", 8) + std::string(16, '\0'));
    ASSERT_TRUE(array.ok) << array.error;
    EXPECT_EQ(typeTags(array.messages[0].args), ",iffs");

    const std::string m = std::string("/m\0\0,\0\0\0", 8);
    // An inner bundle cannot run before its outer one: 5 inside 9 gives 9, while 9 inside 5 stays
    // 9. A tag of 1 is the exception and keeps its meaning of "at once".
    EXPECT_EQ(decode(bundle(9, {bundle(5, {m})})).messages[0].timeTag, 9u);
    EXPECT_EQ(decode(bundle(9, {bundle(1, {m})})).messages[0].timeTag, 1u);
    EXPECT_EQ(decode(bundle(5, {bundle(9, {m})})).messages[0].timeTag, 9u);
    // 2208988800 is the number of seconds from 1900, where OSC time starts, to 1970, so that part
    // gives 0 ms. The lower half counts in 1 / 2^32 seconds, and 0x80000000 is half a second.
    EXPECT_DOUBLE_EQ(timeTagToMs((std::uint64_t(2208988800u) << 32) | 0x80000000u), 500.0);
}

// The monitor text shows the type as well, with quotes or a word, while the plain text is the bare
// value: true gives 1, and colour, time and nil give nothing. Fractions are cut to six significant
// digits.
TEST(OscCodec, ArgumentTexts)
{
    const struct {
        OscArg arg;
        const char* monitor;
        const char* plain;
    } cases[] = {
        {A('f', 0, 0.5), "0.5", "0.5"},
        {A('f', 0, 2.0), "2", "2"},
        {A('d', 0, 3.0), "3", "3"},
        {A('d', 0, 2.5), "2.5", "2.5"},
        {A('d', 0, 1.0 / 3), "0.333333", "0.333333"},
        {A('s', 0, 0, "hi"), "\"hi\"", "hi"},
        {A('r', 0x0A0B0C0D), "#0A0B0C0D", ""},
        {A('t', 7), "time 7", ""},
        {A('T', 1), "true", "1"},
        {A('F'), "false", "0"},
        {A('N'), "nil", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(argText(c.arg), c.monitor);
        EXPECT_EQ(argPlainText(c.arg), c.plain);
    }
    // The last parameter is returned when there is no number to be had. Spaces around a number in
    // a text are ignored.
    EXPECT_EQ(argNumber(A('s', 0, 0, " 12.5 "), -1), 12.5);
    EXPECT_EQ(argNumber(A('s', 0, 0, "on"), -1), -1);
    EXPECT_EQ(argNumber(A('N'), 7), 7);
    EXPECT_TRUE(argIsNumeric(A('T', 1)));
    EXPECT_FALSE(argIsNumeric(A('s')));
}

// A bare word gets the type it looks like, and a prefix such as h: forces one. 2147483648 is one
// above the 32-bit range and becomes h, while -2147483648 still fits i. A closing quote ends the
// argument, so 'it''s' gives two.
TEST(OscCodec, TypesFreeText)
{
    const struct {
        const char* text;
        const char* tags;
        const char* shown;
        const char* error;
    } cases[] = {
        {"5 0.5 hi true nil", ",ifsTN", "5  0.5  \"hi\"  true  nil", ""},
        {"\"5\"", ",s", "\"5\"", ""},
        {"i:7 h:7 d:0.25 s:12", ",ihds", "7  7  0.25  \"12\"", ""},
        {"i:x", ",s", "\"i:x\"", "invalid number i:x"},
        {"i:3000000000", ",s", "\"i:3000000000\"", "invalid number i:3000000000"},
        {"3000000000 2147483648 -2147483648 +5", ",hhii", "3000000000  2147483648  -2147483648  5", ""},
        {"1e5 1e-5 - . 1.2.3 True", ",fsssss", "1e+05  \"1e-5\"  \"-\"  \".\"  \"1.2.3\"  \"True\"", ""},
        {"'it''s'", ",ss", "\"it\"  \"s\"", ""},
        {"'a\\'b' \"open 5", ",ss", "\"a'b\"  \"open 5\"", "unterminated quote"},
        {" \t ", ",", "", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        // A fault does not empty the result: a word with a bad number stays as text and an open
        // quote runs to the end, so the arguments are compared in the error cases too.
        const auto args = parseArgs(c.text, &error);
        EXPECT_EQ(typeTags(args), c.tags) << c.text;
        EXPECT_EQ(argsText(args), c.shown) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A * stays within one part of the address and may match nothing. A reversed range such as [8-5]
// works as 5 to 8, and an unclosed brace matches nothing. For "ayyz", *{x,y}*z needs the first *
// to stop at "a", so that a y is left for the braces.
TEST(OscCodec, MatchesPatterns)
{
    const struct {
        const char* pattern;
        const char* address;
        bool match;
    } cases[] = {
        {"/kvn/input/*/mute", "/kvn/input/12/mute", true},
        {"/kvn/input/*/mute", "/kvn/input/1/2/mute", false},
        {"/kvn/*", "/kvn/master/volume", false},
        {"/kvn/bus/[A-C]/volume", "/kvn/bus/B/volume", true},
        {"/kvn/bus/[A-C]/volume", "/kvn/bus/b/volume", false},
        {"/kvn/bus/[!A]/mute", "/kvn/bus/G/mute", true},
        {"/kvn/overlay/[8-5]", "/kvn/overlay/5", true},
        {"/kvn/overlay/[8-5]", "/kvn/overlay/4", false},
        {"/kvn/{cut,fade}", "/kvn/fade", true},
        {"/kvn/{cut", "/kvn/cut", false},
        {"/kvn/cut*", "/kvn/cut", true},
        {"/kvn/c?t", "/kvn/cut", true},
        {"/kvn/[]", "/kvn/a", false},
        {"/kvn/[!]", "/kvn/a", true},
        {"/kvn/a{,b}c", "/kvn/ac", true},
        {"/kvn/*{x,y}*z", "/kvn/ayyz", true},
        {"/kvn//x", "/kvn//x", true},
        {"/kvn/*/x", "/kvn//x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchAddress(c.pattern, c.address), c.match) << c.pattern << " " << c.address;
    // A closing bracket alone counts as a pattern character. A comma does not, though it separates
    // the choices inside braces.
    EXPECT_TRUE(hasPattern("/kvn/cut]"));
    EXPECT_FALSE(hasPattern("/kvn/cut,fade"));

    // A pattern that backtracking matchers take exponential time on.
    const std::string crafted = "/" + std::string(40, 'a') + "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    // The address has no b, so the match must fail, but only after the stars have been tried
    // against 4000 letters. A matcher that tries every way of sharing them out would not finish.
    EXPECT_FALSE(matchAddress(crafted, "/" + std::string(4000, 'a')));
}
