// Caption distribution packets: parsing, the cc_data of an input and of an
// output frame, and the CDP builder.
#include "devices/sdi/cdp.h"
#include "devices/sdi/output_packets.h"
#include "sdi_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace kvn::sdi;
using kvn::sdi::test::bytes;
using kvn::sdi::test::hex;
using kvn::sdi::test::hexOf;

namespace {

// A hand-made CDP with its length and checksum filled in.
Bytes sealed(const char* hexText)
{
    Bytes b = bytes(hexText);
    // The length goes in before the sum because the checksum covers it; the last byte of the text
    // is only a placeholder and is left out. For the "one triple" packet below the length is 0x10
    // and the other bytes add up to 0x524, so the checksum is 0xDC and the whole packet sums to 0
    // modulo 256.
    b[2] = static_cast<std::uint8_t>(b.size());
    b.back() = static_cast<std::uint8_t>(-std::accumulate(b.begin(), b.end() - 1, 0u) & 0xFF);
    return b;
}

TEST(SdiCdp, ParsesHeaderSectionsAndChecksum)
{
    struct Case {
        const char* what;
        Bytes payload;
        bool ok;
        std::size_t triples;
        const char* error;
    };
    // Only a payload that is too short or has the wrong identifier clears ok. Other faults keep
    // the triples already read and are reported in error, where a checksum fault wins over an
    // unknown section. F4 announces 0x14 = 20 triples, but only those present are returned.
    // Service information is skipped as 2 entries (E2) of 7 bytes each.
    const Case cases[] = {
        {"six bytes", bytes("96 69 06 4F 41 00"), false, 0, "not a CDP"},
        {"a wrong identifier", sealed("96 68 00 4F 41 00 01 72 E1 FC 94 2C 74 00 01 00"), false, 0, "not a CDP"},
        {"one triple", sealed("96 69 00 4F 41 00 01 72 E1 FC 94 2C 74 00 01 00"), true, 1, ""},
        {"a wrong checksum", bytes("96 69 10 4F 41 00 01 72 E1 FC 94 2C 74 00 01 00"), true, 1, "checksum"},
        {"cdp_length past the end: no checksum", bytes("96 69 40 4F 41 00 01 72 E2 FC 94 2C FD 80 80"), true, 2, ""},
        {"cdp_length inside cc_data", bytes("96 69 0A 4F 41 00 01 72 E2 FC 94 2C FD 80 80 74 00 01 00"), true, 2,
         "checksum"},
        {"20 announced, 5 present", sealed("96 69 00 4F 41 00 01 72 F4 FC 80 80 FD 80 80 FA 00 00 FA 00 00 FA 00 00"),
         true, 5, ""},
        {"service information skipped",
         sealed("96 69 00 4F 43 00 01 73 E2 80 65 6E 67 C1 3F FF 81 73 70 61 C2 3F FF 72 E1 FC 94 2C 74 00 01 00"),
         true, 1, ""},
        {"a future section skipped", sealed("96 69 00 4F 41 00 01 75 02 AA BB 72 E1 FC 94 2C 74 00 01 00"), true, 1,
         ""},
        {"section 70", sealed("96 69 00 4F 41 00 01 72 E1 FC 94 2C 70 00 74 00 01 00"), true, 1,
         "unknown section 70"},
        {"section F0 and a wrong checksum", bytes("96 69 12 4F 41 00 01 72 E1 FC 94 2C F0 00 74 00 01 00"), true, 1,
         "checksum"},
        {"a cut cc_data section", bytes("96 69 09 4F 41 00 01 72"), true, 0, ""},
    };
    for (const Case& c : cases) {
        const CdpInfo info = parseCdp(c.payload);
        EXPECT_EQ(info.ok, c.ok) << c.what;
        EXPECT_EQ(info.cc.size(), c.triples) << c.what;
        EXPECT_EQ(info.error, c.error) << c.what;
    }
    const CdpInfo info = parseCdp(sealed("96 69 00 7F 41 12 34 72 E1 FC 94 2C 74 12 34 00"));
    EXPECT_EQ(info.rateCode, 7);
    EXPECT_NEAR(info.fps, 59.94, 0.01);
    EXPECT_EQ(info.sequence, 0x1234);
    EXPECT_EQ(hexOf(info.cc), "FC 94 2C");
    EXPECT_EQ(parseCdp(sealed("96 69 00 9F 41 00 01 74 00 01 00")).fps, 0);  // an unknown rate code
}

TEST(SdiCdp, TimecodeSection)
{
    // D0 A5 B9 A8 holds hours to frames as BCD under flag bits: D0 is 10, A5 is 25, B9 is 39 with
    // the field mark in its top bit, A8 is 28 with the drop-frame bit, which gives the semicolon.
    const CdpInfo info = parseCdp(sealed("96 69 00 4F C1 00 01 71 D0 A5 B9 A8 72 E0 74 00 01 00"));
    EXPECT_TRUE(info.hasTimecode);
    EXPECT_EQ(timecodeText(info.timecode), "10:25:39;28");
    EXPECT_TRUE(info.timecode.fieldMark);
    EXPECT_TRUE(info.timecode.valid);
    EXPECT_FALSE(parseCdp(bytes("96 69 0C 4F C1 00 01 71 D0 A5 B9")).hasTimecode);  // cut short
}

TEST(SdiCdp, BuildsCdps)
{
    const Bytes empty = buildCdp({}, 4, 5, nullptr);
    // 7 header bytes, 2 for an empty cc_data section (E0 is a count of 0) and 4 footer bytes make
    // 13 = 0x0D. The comparison stops before the checksum, which the next line verifies by the
    // sum.
    EXPECT_EQ(hex(empty).substr(0, 35), "96 69 0D 4F 41 00 05 72 E0 74 00 05");
    EXPECT_EQ(std::accumulate(empty.begin(), empty.end(), 0u) % 256, 0u);

    Timecode tc = parseTimecode("10:00:00;00");
    EXPECT_EQ(hex(buildCdp({}, 4, 0, &tc)).substr(0, 41), "96 69 12 4F C1 00 00 71 D0 80 00 80 72 E0");
    // An invalid timecode is treated like none: its five-byte section is left out and the size
    // falls from 18 back to 13.
    tc.valid = false;
    EXPECT_EQ(buildCdp({}, 4, 0, &tc).size(), 13u);

    const std::vector<CcTriple> dtvcc{{0xFC, 0x80, 0x80}, {0xFF, 0x02, 0x21}, {0xFA, 0, 0}};
    EXPECT_EQ(buildCdp(dtvcc, 4, 0, nullptr)[4], 0x43);  // caption service active
    EXPECT_EQ(buildCdp({{0xFC, 0x80, 0x80}}, 4, 0, nullptr)[4], 0x41);  // a CEA-608 triple is not
    EXPECT_EQ(buildCdp({{0xFA, 0x02, 0x21}}, 4, 0, nullptr)[4], 0x41);  // nor an invalid one

    // At most 31 triples fit the count's five bits.
    const CdpInfo many = parseCdp(buildCdp(std::vector<CcTriple>(40, {0xFA, 0, 0}), 4, 9, nullptr));
    EXPECT_EQ(many.cc.size(), 31u);
    EXPECT_EQ(many.error, "");

    // What is built parses back.
    tc = parseTimecode("23:59:59;29");
    const CdpInfo back = parseCdp(buildCdp(dtvcc, 8, 0xBEEF, &tc));
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.rateCode, 8);
    EXPECT_EQ(back.sequence, 0xBEEF);
    EXPECT_EQ(timecodeText(back.timecode), "23:59:59;29");
    EXPECT_EQ(hexOf(back.cc), hexOf(dtvcc));
}

TEST(SdiCdp, RateCodes)
{
    // 29.99 is nearer to 30 but must give 4, so choosing the nearest rate would be wrong. A rate
    // with no code, such as 48, gives 0.
    const std::pair<double, int> cases[] = {{23.976, 1}, {24, 2},    {25, 3},     {29.97, 4}, {29.99, 4},
                                            {30, 5},     {50, 6},    {59.94, 7},  {59.95, 7}, {60, 8},
                                            {29.5, 0},   {48, 0},    {60.03, 0},  {0, 0}};
    for (const auto& [fps, code] : cases)
        EXPECT_EQ(cdpRateCode(fps), code) << fps;
    EXPECT_EQ(cdpRateFps(3), 25);
    EXPECT_EQ(cdpRateFps(9), 0);
}

// Stands in for parseCdp, so that triples can be tested without building a packet around them.
CdpInfo withTriples(std::vector<CcTriple> cc)
{
    CdpInfo info;
    info.ok = true;
    info.cc = std::move(cc);
    return info;
}

TEST(SdiCdp, DtvccPacketsAcrossCdps)
{
    CaptionDecoder d;
    // One packet of 8 bytes (size code 4): service 1, block of 5 bytes "Hello", split over two CDPs.
    decodeCcData(d, withTriples({{0xFC, 0x80, 0x80}, {0xFF, 0x04, 0x25}, {0xFE, 'H', 'e'}}));
    // Size code 4 means 4 * 2 = 8 bytes, and just four have arrived: 04 25 H e. Nothing is shown
    // until the packet is complete.
    EXPECT_EQ(serviceText(d, 1), "");
    decodeCcData(d, withTriples({{0xFE, 'l', 'l'}, {0xFE, 'o', 0x00}}));
    EXPECT_EQ(serviceText(d, 1), "Hello");
    EXPECT_TRUE(d.dtvccPacket.empty());

    // Data without a start is dropped; invalid triples are skipped.
    decodeCcData(d, withTriples({{0xFE, 0x0D, 'X'}, {0xFB, 0x0D, 'X'}}));
    EXPECT_EQ(serviceText(d, 1), "Hello");

    // A packet that never completes is shown when the next one starts.
    decodeCcData(d, withTriples({{0xFF, 0x10, 0x23}, {0xFE, 0x0D, 'A'}}));
    // 0x10 announces 32 bytes and only four have come, so the new line and its A stay pending
    // until the next 0xFF triple.
    EXPECT_EQ(serviceText(d, 1), "Hello");
    decodeCcData(d, withTriples({{0xFF, 0x41, 0x00}}));
    EXPECT_EQ(serviceText(d, 1), "Hello\nA");

    // Size code 0: 128 bytes, decoded with the 64th triple and not before.
    CaptionDecoder big;
    std::vector<CcTriple> cc{{0xFF, 0x00, 0x22}, {0xFE, 'O', 'K'}};
    // 63 triples carry 126 of the 128 bytes, one triple short. The zeros read as a null block
    // header, which ends the packet after "OK".
    cc.resize(63, {0xFE, 0x00, 0x00});
    decodeCcData(big, withTriples(cc));
    EXPECT_EQ(serviceText(big, 1), "");
    decodeCcData(big, withTriples({{0xFE, 0x00, 0x00}}));
    EXPECT_EQ(serviceText(big, 1), "OK");

    // CEA-608 triples of field 2 go to CC3.
    CaptionDecoder f2;
    decodeCcData(f2, withTriples({{0xFD, 0xC8, 0xE9}, {0xF9, 0xC8, 0xE9}}));
    // F9 is FD with the valid bit clear; were it not skipped, the text would be "HiHi".
    EXPECT_EQ(cea608Text(f2, 3), "Hi");
}

TEST(SdiCdp, DtvccServiceBlocks)
{
    struct Case {
        const char* what;
        const char* packet;
        int service;
        const char* text;
    };
    // After the packet header, each block header holds the service in its top three bits and the
    // length in the low five: 62 is service 3 with 2 bytes. Service 7 means that the real number
    // is in the next byte, as in E1 05. A skipped service still has its bytes consumed, so the
    // block after it is found.
    const Case cases[] = {
        {"one block", "03 23 41 42 43 00", 1, "ABC"},
        {"two services", "03 41 41 62 42 00", 3, "B"},
        {"an extended service number", "03 E1 05 41", 5, "A"},
        {"an extended header cut short", "01 E1", 5, ""},
        {"null fill ends the packet", "03 21 41 00 22 42", 1, "A"},
        {"a block longer than the packet", "02 25 41 42", 1, "AB"},
        {"service 7 and up are skipped", "03 E2 07 41 41 21 42", 1, "B"},
    };
    for (const Case& c : cases) {
        CaptionDecoder d;
        decodeDtvccPacket(d, bytes(c.packet));
        EXPECT_EQ(serviceText(d, c.service), c.text) << c.what;
    }
    CaptionDecoder d;
    decodeDtvccPacket(d, bytes("03 41 41 62 42 00"));
    EXPECT_EQ(serviceText(d, 2), "A");
}

TEST(SdiCdp, OutputFrameTriples)
{
    // Frame rate times count stays at 600 triples a second: 24 * 25, 25 * 24, 30 * 20, 50 * 12, 60
    // * 10. Code 0 gets the count of 30 fps.
    const std::pair<int, std::size_t> counts[] = {{1, 25}, {2, 25}, {3, 24}, {4, 20}, {5, 20},
                                                  {6, 12}, {7, 10}, {8, 10}, {0, 20}};
    std::vector<CcTriple> out;
    for (const auto& [code, count] : counts) {
        CaptionEncoder e;
        // The same vector serves every call, so nextCcData must replace its contents and not
        // append to them.
        nextCcData(e, out, code, 0);
        EXPECT_EQ(out.size(), count) << code;
    }

    CaptionEncoder e;
    nextCcData(e, out, 4, 0);
    EXPECT_EQ(hexOf(out).substr(0, 17), "FC 80 80 FD 80 80");
    EXPECT_EQ(std::count(out.begin(), out.end(), CcTriple{0xFA, 0, 0}), 18);

    // Above 30 fps one field a frame: field 1 (with the pair) on even frames only.
    e.push608(0x14, 0x2C, false);
    nextCcData(e, out, 6, 1);
    EXPECT_EQ(hexOf(std::vector<CcTriple>{out[0]}), "FD 80 80");
    // An odd frame carries field 2, so the field 1 pair has to wait in the queue.
    EXPECT_EQ(e.queue608.size(), 1u);
    nextCcData(e, out, 6, 2);
    EXPECT_EQ(hexOf(std::vector<CcTriple>{out[0]}), "FC 94 2C");
    EXPECT_TRUE(e.queue608.empty());

    // Three service bytes: [header, 0x23, 3 bytes, padding] as three triples.
    e.queue708 = {{0x41}, {0x42, 0x43}};
    nextCcData(e, out, 4, 3);
    EXPECT_EQ(hexOf(std::vector<CcTriple>(out.begin() + 2, out.begin() + 5)), "FF 03 23 FE 41 42 FE 43 00");
    EXPECT_EQ(hexOf(std::vector<CcTriple>{out[5]}), "FA 00 00");
    // The header above still had sequence 0: the earlier frames without CEA-708 data used up no
    // number.
    EXPECT_EQ(e.dtvccSequence, 1);

    // Whole chunks while they fit one packet (at 60 fps 9 triples hold 16 bytes); the sequence number wraps at 4.
    e.queue708 = {Bytes(7, 0x41), Bytes(7, 0x42), Bytes(7, 0x43)};
    e.dtvccSequence = 3;
    nextCcData(e, out, 8, 0);
    // 9 triples hold 18 bytes, and the two headers leave 16. Two chunks make 14 and a third would
    // make 21, so it waits whole. The packet is then 16 bytes, size code 8, and 3 << 6 | 8 = 0xC8;
    // the block header is 1 << 5 | 14 = 0x2E.
    EXPECT_EQ(e.queue708.size(), 1u);
    EXPECT_EQ(out[1][0], 0xFF);
    EXPECT_EQ(out[1][1], 0xC8);  // sequence 3, 16 bytes
    EXPECT_EQ(out[1][2], 0x2E);  // service 1, 14 bytes
    EXPECT_EQ(e.dtvccSequence, 0);
}

TEST(SdiCdp, CaptionsTravelFromEncoderToDecoder)
{
    // One output's captions through its CDPs at 29.97 fps into one input.
    CaptionEncoder e;
    for (const char* text : {"Hello Kavren", "Second line", "Third"})
        e.sendText(text);
    CaptionDecoder d;
    std::vector<CcTriple> triples;
    // One field 1 pair leaves per frame and the three captions need 12 + 10 + 7 = 29, controls
    // included, so 150 frames drain both queues with room to spare.
    for (int frame = 0; frame < 150; ++frame) {
        nextCcData(e, triples, cdpRateCode(29.97), frame);
        const CdpInfo info = parseCdp(buildCdp(triples, 4, static_cast<std::uint16_t>(frame), nullptr));
        ASSERT_EQ(info.error, "") << frame;
        decodeCcData(d, info);
    }
    EXPECT_TRUE(e.queue608.empty() && e.queue708.empty());
    // The two-row roll-up has pushed the first caption off the CEA-608 screen, while the CEA-708
    // service keeps four lines.
    EXPECT_EQ(cea608Text(d, 1), "Second line\nThird");
    EXPECT_EQ(serviceText(d, 1), "Hello Kavren\nSecond line\nThird");
    // Field 2 sent a null pair in every frame, and that must not make CC3 count as active.
    EXPECT_EQ(activeCaptionChannels(d), (std::vector<std::string>{"CC1", "S1"}));
}

}  // namespace
