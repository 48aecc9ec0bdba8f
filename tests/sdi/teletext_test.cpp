// OP-47 teletext: the SDP layout, the page store of an input, the page an
// output writes (read back by libzvbi's teletext decoder as well as ours)
// and the per-frame schedule.
#include "devices/sdi/hamming.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/teletext.h"
#include "devices/sdi/teletext_chars.h"
#include "tests/sdi/sdi_bytes.h"

#include <gtest/gtest.h>
#include <libzvbi.h>

#include <cstring>

using namespace kvn::sdi;
using namespace kvn::sdi::test;

namespace {

// A display row packet of magazine index `m` with the given 40 data bytes
// (parity added).
TeletextPacket rowPacket(int m, int row, const std::string& text)
{
    TeletextPacket p{};
    p[0] = p[1] = 0x55;
    p[2] = 0x27;
    p[3] = hamming84Encode(m | (row & 1) << 3);
    p[4] = hamming84Encode(row >> 1);
    for (std::size_t i = 0; i < 40; ++i) {
        const auto b = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
        p[5 + i] = (__builtin_popcount(b) & 1) ? b : static_cast<std::uint8_t>(b | 0x80);
    }
    return p;
}

// The header packet of `page` with its S2 (erase) and S4 (subtitle) values.
TeletextPacket headerPacket(int page, int units, int s2 = 0, int s4 = 8)
{
    TeletextEncoder e;
    e.page = page;
    TeletextPacket p = e.pagePackets(false).front();
    p[5] = hamming84Encode(units);
    p[8] = hamming84Encode(s2);
    p[10] = hamming84Encode(s4);
    return p;
}

// The page as libzvbi reads it from the packets (a header of the next page
// closes it), its rows trimmed and joined with "\n".
std::string zvbiPageText(std::vector<TeletextPacket> packets, int page)
{
    TeletextEncoder next;
    next.page = page + 1;
    packets.push_back(next.pagePackets(false).front());
    vbi_decoder* vbi = vbi_decoder_new();
    // libzvbi keeps pages in its cache only while someone listens.
    vbi_event_handler_register(vbi, VBI_EVENT_TTX_PAGE, [](vbi_event*, void*) {}, nullptr);
    double time = 0;
    for (const TeletextPacket& p : packets) {
        vbi_sliced line{};
        line.id = VBI_SLICED_TELETEXT_B;
        std::memcpy(line.data, p.data() + 3, 42);  // from the MRAG on
        vbi_decode(vbi, &line, 1, time += 0.04);
    }
    std::string out;
    vbi_page pg;
    const int bcd = (page / 100) << 8 | ((page / 10) % 10) << 4 | page % 10;
    if (vbi_fetch_vt_page(vbi, &pg, bcd, VBI_ANY_SUBNO, VBI_WST_LEVEL_3p5, 25, false)) {
        std::vector<char> buffer(16384);
        const int n = vbi_print_page_region(&pg, buffer.data(), int(buffer.size()), "UTF-8", true, true, 0, 1, 40, 24);
        std::string text(buffer.data(), std::size_t(std::max(n, 0)));
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string row = text.substr(at, end - at);
            row.erase(0, row.find_first_not_of(' '));
            row.erase(row.find_last_not_of(' ') + 1);
            if (!row.empty())
                out += (out.empty() ? "" : "\n") + row;
            at = end + 1;
        }
        vbi_unref_page(&pg);
    }
    vbi_decoder_delete(vbi);
    return out;
}

std::string ourPageText(const std::vector<TeletextPacket>& packets, int page)
{
    TeletextDecoder decoder;
    for (const TeletextPacket& p : packets)
        decoder.decodePacket(p);
    return decoder.pageText(page);
}

TEST(SdiTeletext, ParsesTheSdpLayout)
{
    const std::string packet = " 55 55 27" + std::string(42 * 3, ' ');
    std::string p45;
    for (int i = 0; i < 45; ++i)
        p45 += " " + hexByte(static_cast<std::uint8_t>(i));
    struct Case {
        std::string hex;
        bool ok;
        std::size_t packets;
        std::string error;
        std::uint16_t sequence;
    };
    const Case cases[] = {
        {"51 15 0C 02 00 00 00 00 00 74 00 01", false, 0, "not an SDP", 0},
        {"51 16 0D 02 00 00 00 00 00 74 00 01 00", false, 0, "not an SDP", 0},
        {"51 15 0D 01 00 00 00 00 00 74 00 01 00", false, 0, "format 01", 0},
        {"51 15 0D 02 00 00 00 00 00 74 12 34 00", true, 0, "", 0x1234},
        {"51 15 00 02 87 00 88 00 00" + p45 + p45 + " 74 00 07 00", true, 2, "", 7},
        {"51 15 00 02 87 88 89 00 00" + p45 + p45 + " 74 00 07 00", true, 2, "short", 7},
        {"51 15 0D 02 00 00 00 00 00 75 12 34 00", true, 0, "", 0},  // no footer identifier
    };
    for (const Case& c : cases) {
        const SdpInfo info = parseSdp(bytes(c.hex.c_str()));
        EXPECT_EQ(info.ok, c.ok) << c.hex;
        EXPECT_EQ(info.packets.size(), c.packets) << c.hex;
        EXPECT_EQ(info.descriptors.size(), c.packets) << c.hex;
        EXPECT_EQ(info.error, c.error) << c.hex;
        EXPECT_EQ(info.sequence, c.sequence) << c.hex;
    }
    // Descriptors 87, 0, 88: the packets come from offsets 9 and 54.
    Bytes two = bytes("51 15 00 02 87 00 88 00 00");
    for (int i = 0; i < 90; ++i)
        two.push_back(static_cast<std::uint8_t>(i));
    const SdpInfo info = parseSdp(two);
    ASSERT_EQ(info.packets.size(), 2u);
    EXPECT_EQ(info.packets[0][0], 0);
    EXPECT_EQ(info.packets[1][0], 45);
    EXPECT_EQ(hex(info.descriptors), "87 88");
}

TEST(SdiTeletext, PagesReadBackInLibzvbiAndOurs)
{
    struct Case {
        std::vector<std::string> lines;
        std::string text;
    };
    const Case cases[] = {
        {{"Hello Kavren"}, "Hello Kavren"},
        {{"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440"}, "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440"},
        // Cyrillic pages: Latin letters as their Cyrillic look-alikes, Ё as Е, ы at 0x26.
        {{"\u0401\u043B\u043A\u0438 \u044B", "OK 12"}, "\u0415\u043B\u043A\u0438 \u044B\n\u041E\u041A 12"},
        {{"Price #1: \u00A3\u00BD \u00F7 [x]"}, "Price #1: \u00A3\u00BD \u00F7 ?x?"},
        {{"one two three four five six seven eight nine", "last"},
         "one two three four five six seven\neight nine\nlast"},
    };
    for (const Case& c : cases) {
        TeletextEncoder encoder;
        encoder.setLines(c.lines);
        const std::vector<TeletextPacket> packets = encoder.pagePackets(true);
        EXPECT_EQ(zvbiPageText(packets, 888), c.text) << c.lines[0];
        EXPECT_EQ(ourPageText(packets, 888), c.text) << c.lines[0];
        TeletextDecoder decoder;
        for (const TeletextPacket& p : packets)
            decoder.decodePacket(p);
        EXPECT_EQ(decoder.pageNumbers(), std::vector<int>{888});
        EXPECT_TRUE(decoder.pages.at(888).subtitle);
        EXPECT_EQ(decoder.lastSubtitlePage, 888);
    }
}

TEST(SdiTeletext, PageLayout)
{
    TeletextEncoder encoder;
    encoder.setLines({"Hi"});
    std::vector<TeletextPacket> packets = encoder.pagePackets(true);
    ASSERT_EQ(packets.size(), 2u);
    // Header of page 888 on magazine index 0, row 0: 8, 8, S1 0, S2 C4, S3 0, S4 C6, C7 C8, C12 off.
    EXPECT_EQ(hex(Bytes(packets[0].begin(), packets[0].begin() + 13)), "55 55 27 15 15 D0 D0 15 D0 15 D0 5E 15");
    EXPECT_EQ(encoder.pagePackets(false)[0][11], hamming84Encode(1));  // suppress header only, no update
    // The last line on row 22: 16 spaces, double height, start box twice, "Hi", end box twice.
    EXPECT_EQ(hamming84Decode(packets[1][3]), 0);
    EXPECT_EQ(hamming84Decode(packets[1][4]), 11);
    EXPECT_EQ(hex(Bytes(packets[1].begin() + 21, packets[1].begin() + 30)), "0D 0B 0B C8 E9 8A 8A 20 20");

    // A converted line of 40 characters: 3 control bytes and 37 characters fill the row.
    std::u32string forty(40, U'a');
    forty.replace(37, 3, U"xyz");
    encoder.lines = {forty};
    encoder.cyrillic = false;
    packets = encoder.pagePackets(false);
    EXPECT_EQ(hex(Bytes(packets[1].begin() + 5, packets[1].begin() + 8)), "0D 0B 0B");
    EXPECT_EQ(packets[1][44], 0x61);

    // Cyrillic: C12 set and the row-28 designation of the Cyrillic set.
    encoder.setLines({"\u0416"});
    packets = encoder.pagePackets(false);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(hamming84Decode(packets[0][12]), 2);
    EXPECT_EQ(hamming84Decode(packets[1][4]), 14);
    EXPECT_EQ((hamming2418Decode(packets[1][6], packets[1][7], packets[1][8]) >> 7) & 0x7F, 0x24);
}

TEST(SdiTeletext, LinesAreBrokenAndKept)
{
    struct Case {
        std::vector<std::string> texts;
        std::vector<std::u32string> lines;
    };
    const std::string longWord(36, 'w');
    const Case cases[] = {
        {{"abc " + std::string(32, 'x')}, {U"abc " + std::u32string(31, U'x'), U"x"}},  // space at 3: cut at 35
        {{longWord}, {std::u32string(35, U'w'), U"w"}},
        {{"0123456789 " + std::string(30, 'y')}, {U"0123456789", std::u32string(30, U'y')}},
        {{"a", "b", "c", "d"}, {U"b", U"c", U"d"}},
        {{std::string(35, 'q') + " "}, {std::u32string(35, U'q')}},  // nothing left after the break
        {{}, {}},
    };
    for (const Case& c : cases) {
        TeletextEncoder encoder;
        encoder.setLines(c.texts);
        EXPECT_EQ(encoder.lines, c.lines) << (c.texts.empty() ? "" : c.texts[0]);
    }
    TeletextEncoder encoder;
    encoder.setLines({"\u0416"});
    EXPECT_TRUE(encoder.cyrillic);
    encoder.setLines({"Latin"});
    EXPECT_FALSE(encoder.cyrillic);
    // The page is queued twice, each with the erase flag.
    EXPECT_EQ(encoder.queue.size(), 3u * 2 + 2u * 2);
}

TEST(SdiTeletext, PacketsPerFrame)
{
    TeletextEncoder encoder;
    EXPECT_TRUE(encoder.nextPackets(5, 0, 25).empty());  // no lines: nothing to repeat
    encoder.setLines({"one", "two", "three", "four"});    // three lines: header + 3 rows, twice
    EXPECT_EQ(encoder.nextPackets(5, 1, 25).size(), 5u);
    EXPECT_EQ(encoder.nextPackets(5, 2, 25).size(), 3u);
    EXPECT_TRUE(encoder.nextPackets(5, 3, 25).empty());
    EXPECT_TRUE(encoder.nextPackets(5, 101, 25).empty());
    EXPECT_TRUE(encoder.nextPackets(5, 100, 0).empty());
    // Frame 100 at 25 fps is a multiple of 50: the page again, without erase.
    encoder.lines.push_back(U"five");
    const std::vector<TeletextPacket> again = encoder.nextPackets(2, 100, 25);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0][8], hamming84Encode(0));
    EXPECT_EQ(encoder.queue.size(), 3u);
    EXPECT_EQ(encoder.nextPackets(5, 101, 25).size(), 3u);
}

TEST(SdiTeletext, PageStore)
{
    // A header with page units 15 switches its magazine off: its rows are dropped.
    TeletextDecoder decoder;
    decoder.decodePacket(headerPacket(888, 15));
    decoder.decodePacket(rowPacket(0, 20, "lost"));
    EXPECT_TRUE(decoder.pages.empty());
    EXPECT_EQ(decoder.packetCount, 2);

    // MRAG that does not decode: ignored, not counted.
    TeletextPacket broken = rowPacket(0, 20, "x");
    broken[3] = 0x01;
    decoder.decodePacket(broken);
    EXPECT_EQ(decoder.packetCount, 2);

    // English: 0x23 is the pound sign, 0x5F the number sign; page 0 is the last subtitle page.
    decoder.decodePacket(headerPacket(801, 1, 0, 0));
    decoder.decodePacket(rowPacket(0, 3, "#5 _x"));
    EXPECT_EQ(decoder.pageText(801), "\u00A35 #x");
    EXPECT_EQ(decoder.pageText(0), "\u00A35 #x");  // no subtitle page yet: the page updated last
    decoder.decodePacket(headerPacket(888, 8));
    decoder.decodePacket(rowPacket(0, 22, "  sub  "));
    decoder.decodePacket(headerPacket(801, 1, 0, 0));
    decoder.decodePacket(rowPacket(0, 4, "later"));
    EXPECT_EQ(decoder.pageText(0), "sub");
    EXPECT_EQ(decoder.pageText(801), "\u00A35 #x\nlater");
    EXPECT_EQ(decoder.pageText(555), "");
    EXPECT_EQ(decoder.pageNumbers(), (std::vector<int>{801, 888}));

    // C4 empties the page's rows.
    decoder.decodePacket(headerPacket(801, 1, 8, 0));
    EXPECT_EQ(decoder.pageText(801), "");

    // A header of another magazine leaves this one's page current.
    decoder.decodePacket(headerPacket(123, 3));
    decoder.decodePacket(rowPacket(0, 5, "still 801"));
    EXPECT_EQ(decoder.pageText(801), "still 801");
}

TEST(SdiTeletext, CharacterSets)
{
    struct Case {
        std::uint8_t byte;
        int charset;
        char32_t code;
    };
    const Case cases[] = {
        {0x05, 0, U' '},         {0x7F, 0, U'\u25A0'},   {0xA3, 0, U'\u00A3'},  // parity bit ignored
        {0x5B, 0, U'\u2190'},    {0x7E, 0, U'\u00F7'},   {0x41, 0, U'A'},
        {0x40, 1, U'\u00A7'},    {0x5B, 1, U'\u00C4'},   {0x7E, 1, U'\u00DF'},   {0x23, 1, U'#'},
        {0x40, 0x24, U'\u042E'}, {0x41, 0x20, U'\u0410'}, {0x5F, 0x25, U'\u042B'}, {0x7E, 0x24, U'\u0447'},
        {0x26, 0x24, U'\u044B'}, {0x31, 0x24, U'1'},
        {0x41, 0x21, U'A'},      {0x5B, 0x21, U'\u00C4'}, {0x40, 0x22, U'@'},     {0x40, 4, U'@'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teletextChar(c.byte, c.charset), c.code) << std::hex << int(c.byte) << " " << c.charset;
    EXPECT_EQ(teletextLatinCode(U'#'), 0x5F);
    EXPECT_EQ(teletextLatinCode(U'\u00A3'), 0x23);
    EXPECT_EQ(teletextLatinCode(U'`'), 0x3F);
    EXPECT_EQ(teletextLatinCode(U'\u00E9'), 0x3F);
    EXPECT_EQ(teletextCyrillicCode(U'\u0447'), 0x7E);
    EXPECT_EQ(teletextCyrillicCode(U'h'), 0x68);  // х
    EXPECT_EQ(teletextCyrillicCode(U'&'), 0x3F);
    EXPECT_EQ(teletextCyrillicCode(U'!'), 0x21);
    // Every Cyrillic code reads back as the letter it was written for.
    for (char32_t c = 0x0410; c <= 0x044F; ++c)
        EXPECT_EQ(teletextChar(teletextCyrillicCode(c), 0x24), c) << std::hex << unsigned(c);
}

TEST(SdiTeletext, Hamming2418EncodingAgreesWithLibzvbi)
{
    for (unsigned data = 0; data < (1u << 18); ++data) {
        std::uint8_t theirs[3];
        vbi_ham24p(theirs, data);
        const auto ours = hamming2418Encode(data);
        ASSERT_EQ(ours[0], theirs[0]) << data;
        ASSERT_EQ(ours[1], theirs[1]) << data;
        ASSERT_EQ(ours[2], theirs[2]) << data;
    }
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(vbi_unham8(hamming84Encode(v)), v);
}

TEST(SdiTeletext, SdpWrapsAtMostFivePackets)
{
    TeletextEncoder encoder;
    encoder.setLines({"1", "2"});
    std::vector<TeletextPacket> packets(encoder.queue.begin(), encoder.queue.end());
    ASSERT_EQ(packets.size(), 6u);
    packets.push_back(packets[0]);
    const Bytes sdp = buildSdp(packets, 0x0102);
    ASSERT_EQ(sdp.size(), 9u + 5 * 45 + 4);
    EXPECT_EQ(hex(Bytes(sdp.begin(), sdp.begin() + 9)), "51 15 EE 02 87 88 89 8A 8B");
    EXPECT_EQ(hex(Bytes(sdp.end() - 4, sdp.end() - 1)), "74 01 02");
    const SdpInfo back = parseSdp(sdp);
    EXPECT_EQ(back.sequence, 0x0102);
    ASSERT_EQ(back.packets.size(), 5u);
    EXPECT_EQ(back.packets[4], packets[4]);

    const Bytes empty = buildSdp({}, 0xABCD);
    EXPECT_EQ(hex(empty), "51 15 0D 02 00 00 00 00 00 74 AB CD 9F");
    for (const Bytes& b : {sdp, empty}) {
        unsigned sum = 0;
        for (const std::uint8_t v : b)
            sum += v;
        EXPECT_EQ(sum % 256, 0u);
    }
}

}  // namespace
