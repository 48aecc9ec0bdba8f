// The names and descriptions of received ancillary packets.
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/camera_control.h"
#include "devices/sdi/packet.h"
#include "model/json.h"
#include "tests/sdi/sdi_bytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using namespace kvn::sdi;
using namespace kvn::sdi::test;

namespace {

// Only the identifier pair and the payload are set on the packet, so an expectation here can't
// depend on its other fields. A payload that can't be read as its kind comes back as JSON null,
// not as an error.
kvn::Json describe(std::uint8_t did, std::uint8_t sdid, const std::string& hexText)
{
    Packet p;
    p.did = did;
    p.sdid = sdid;
    p.data = bytes(hexText.c_str());
    return describePacket(p);
}

// Flattens a description to one string so a table can hold the undescribed case too: JSON null
// becomes the word null. A description that isn't null must carry a text field, since operator[]
// on a const object requires the key to exist.
std::string summary(std::uint8_t did, std::uint8_t sdid, const std::string& hexText)
{
    const kvn::Json d = describe(did, sdid, hexText);
    return d.is_null() ? "null" : d["text"].get<std::string>();
}

// Some rows need the exact pair and others only the first byte. 0x45 is known with 0x03 but
// unregistered with 0x0A, while 0xE5 and 0xA7 name embedded audio whatever their second byte is.
// An unknown pair still gets a name and the category other, with an empty standard.
TEST(SdiAncDescribe, NamesByPairAndByDid)
{
    struct Case {
        std::uint8_t did, sdid;
        const char* name;
        const char* standard;
        const char* category;
    };
    const Case cases[] = {
        {0x45, 0x03, "Compressed audio metadata (pair 3)", "SMPTE 2020-1", "audio"},
        {0x45, 0x0A, "Unregistered", "", "other"},
        {0x45, 0x00, "Unregistered", "", "other"},
        {0xE5, 0x42, "Embedded audio", "SMPTE 299 / 272", "audio"},
        {0xA7, 0x00, "Embedded audio", "SMPTE 299 / 272", "audio"},
        {0xE8, 0x00, "Unregistered", "", "other"},
        {0xF4, 0x00, "Error detection (EDH)", "RP 165", "other"},
        {0xF0, 0x01, "Camera position", "SMPTE 315", "camera"},
        {0x51, 0x52, "Blackmagic tally", "Blackmagic", "camera"},  // the pair before the 0x50..0x5F rule
        {0x51, 0x54, "User data (type 2)", "SMPTE 291", "other"},
        {0xC3, 0x00, "User data (type 1)", "SMPTE 291", "other"},
        {0x80, 0x00, "Packet marked for deletion", "SMPTE 291", "other"},
        {0x61, 0x01, "CEA-708 captions (CDP)", "SMPTE 334-1", "captions"},
        {0x64, 0x7F, "VITC (HANC)", "RP 196", "timecode"},
        {0x08, 0x08, "MPEG recoding data (VANC)", "SMPTE 353", "transport"},
        {0x00, 0x00, "Unregistered", "", "other"},
    };
    for (const Case& c : cases) {
        const AncName n = ancName(c.did, c.sdid);
        EXPECT_EQ(n.name, c.name) << hexByte(c.did) << hexByte(c.sdid);
        EXPECT_EQ(n.standard, c.standard) << hexByte(c.did) << hexByte(c.sdid);
        EXPECT_EQ(n.category, c.category) << hexByte(c.did) << hexByte(c.sdid);
    }
}

TEST(SdiAncDescribe, SummariesPerKind)
{
    // The text null marks a payload that must yield no description, such as an AFD payload of
    // seven bytes where eight are needed.
    struct Case {
        std::uint8_t did, sdid;
        std::string hex;
        std::string text;
    };
    // The fixed-point values in the camera rows are little-endian 16-bit numbers in units of
    // 1/2048: the bytes 00 04 are 0x0400, or 1024, which gives 0.5. The second byte of a command
    // counts its four bytes of group, parameter, type and operation plus the data, without the
    // padding up to a multiple of four.
    const std::string camera1 = "Video \u25B8 Video mode";
    // In the AFD rows, 0x4C holds the code in bits 3 to 6 (9) and the 16:9 flag in bit 2. Caption
    // bytes lose their parity bit, so C8 E9 reads as 48 69, "Hi". A CDP's bytes must add up to
    // zero modulo 256: the first one sums to 0x700, and with its last byte changed from EB to 00
    // the sum is 0x615, so the text gains the checksum note but keeps the decoded captions. In the
    // tally rows each nibble after the first byte is one camera, low nibble first, with bit 0 for
    // program and bit 1 for preview.
    const Case cases[] = {
        {0x41, 0x05, "4C 00 00 C0 00 00 00 00", "AFD 9 (4:3 (centre)), coded frame 16:9, bars top 0 / bottom 0"},
        {0x41, 0x05, "50 00 00 30 00 10 00 20", "AFD 10 (16:9 (centre)), coded frame 4:3, bars left 16 / right 32"},
        {0x41, 0x05, "54 00 00 00 00 00 00 00", "AFD 10 (16:9 (centre)), coded frame 16:9"},
        {0x41, 0x05, "54 00 00 00 00 00 00", "null"},
        {0x41, 0x01, "85 C6 00 01", "Payload ID: 1080-line HD, 29.97p, 4:2:2 YCbCr, SDR, Rec.709, 10-bit"},
        {0x41, 0x01, "01 2B 21 03", "Payload ID: payload 0x01, 60i, 4:4:4 YCbCr, PQ, Rec.2020, 10-bit full range"},
        {0x41, 0x01, "85 C6 00", "null"},
        {0x61, 0x02, "95 94 2C", "CEA-608 field 1: 14 2C \",\""},
        {0x61, 0x02, "0C C8 E9", "CEA-608 field 2: 48 69 \"Hi\""},
        {0x61, 0x02, "95 94", "null"},
        {0x61, 0x01, "96 69 10 4F 41 00 01 72 E1 FC C8 E9 74 00 01 EB", "CDP 29.97 fps, 1 cc, 608: 1 \"Hi\", 708: 0"},
        {0x61, 0x01, "96 69 10 4F 41 00 01 72 E1 FC C8 E9 74 00 01 00", "CDP 29.97 fps, 1 cc, 608: 1 \"Hi\", 708: 0 (checksum)"},
        {0x61, 0x01, "96 69 15 5F C1 00 02 71 D0 80 00 80 72 E1 FE 01 02 74 00 02 00",
         "CDP 30 fps, 1 cc, 608: 0, 708: 1, timecode 10:00:00;00 (checksum)"},
        {0x61, 0x01, "12 34", "CDP: not a CDP"},
        {0x43, 0x02, "51 15 0D 01 00 00 00 00 00 74 00 01 00", "OP-47 SDP: format 01"},
        {0x43, 0x02, "51 15 0D 02 00 00 00 00 00 74 00 01 00", "OP-47 teletext: 0 packet(s) "},
        {0x51, 0x53, "FF 06 00 00 01 00 80 00 00 04 00 00", "All cameras: " + camera1 + " = 0.5"},
        {0x51, 0x53, "02 05 00 00 04 04 01 01 05 00 00 00 00 00 00 00",
         "Camera 2: Display \u25B8 Colour bars display time += 5"},
        {0x51, 0x53, "03 04 00 00 00 01 00 00", "Camera 3: Lens \u25B8 Instantaneous autofocus"},
        {0x51, 0x53, "01 09 00 00 07 01 05 00 65 6E 2D 47 42 00 00 00", "Camera 1: Configuration \u25B8 System language = \"en-GB\""},
        {0x51, 0x53, "01 08 00 00 0C 07 03 00 FF FF FF FF", "Camera 1: 12.7 = -1"},
        {0x51, 0x53, "01 04 07 00 00 00 00 00 01 06 00 00 00 03 80 00 00 04 00 00", "Camera 1: Lens \u25B8 Aperture (normalised) = 0.5"},
        {0x51, 0x53, "01 00 05 00 01 06 00 00 00 03 80 00 00 04 00 00", "Camera 1: Lens \u25B8 Aperture (normalised) = 0.5"},
        {0x51, 0x53, "01 F0 00 00 00 03 80 00", "Blackmagic camera control (no commands)"},
        {0x51, 0x53, "00 00 00 00 01 06 00 00 00 03 80 00 00 04 00 00", "Blackmagic camera control (no commands)"},
        {0x51, 0x53, "", "Blackmagic camera control (no commands)"},
        {0x51, 0x52, "00 21", "Tally: program 1, preview 2"},
        {0x51, 0x52, "", "Tally: program \u2014, preview \u2014"},
        {0x51, 0x52, "13 33 01", "Tally: program 1, 2, 3, preview 1, 2"},
        {0x60, 0x60, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "ATC LTC 00:00:00:00, user bits 00 00 00 00"},
        {0x60, 0x60, "58 10 E8 20 90 30 10 40 78 50 50 60 90 70 10 80",
         "ATC type 0x05 19:57:19;25, user bits 87 65 43 21"},
        {0x60, 0x60, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "null"},
        {0x44, 0x04, "06 0E 2B 34 02 0B 01 01 0E 01 03 01 01 00 00 00 81 90",
         "KLV: 1 item(s), first key 06 0E 2B 34 02 0B 01 01 0E 01 03 01 01 00 00 00"},
        {0x44, 0x14, "00 06 0E 2B 34 01 01 01 01 01 01 01 01 01 01 01 01 02 AA BB 06 0E 2B 34 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "KLV: 2 item(s), first key 06 0E 2B 34 01 01 01 01 01 01 01 01 01 01 01 01"},
        {0x44, 0x04, "06 0E 2B 34 00 00 00 00 00 00 00 00 00 00 00 00", "KLV: 0 item(s)"},
        {0x41, 0x07, "08", "SCTE-104 (empty)"},
        {0x41, 0x08, "01 02", "null"},
        {0x12, 0x34, "", "null"},
    };
    for (const Case& c : cases) {
        const kvn::Json d = describe(c.did, c.sdid, c.hex);
        EXPECT_EQ(summary(c.did, c.sdid, c.hex), c.text) << hexByte(c.did) << hexByte(c.sdid) << " " << c.hex;
        // Every description, even of an empty or damaged payload, must say which format it is;
        // only null is exempt.
        if (!d.is_null()) {
            EXPECT_TRUE(d.contains("format"));
        }
    }
}

TEST(SdiAncDescribe, FieldsOfEachKind)
{
    // The whole object is compared, so a field added to or dropped from the AFD description fails
    // here. The bar flags are the high nibble of 0xC0, 12, and the two bar values are big-endian.
    EXPECT_EQ(describe(0x41, 0x05, "4C 00 00 C0 00 01 00 02"),
              (kvn::Json{{"format", "AFD"}, {"afd", 9}, {"aspect", "16:9"}, {"barFlags", 12}, {"bar1", 1}, {"bar2", 2},
                         {"text", "AFD 9 (4:3 (centre)), coded frame 16:9, bars top 1 / bottom 2"}}));
    // The line number is the low five bits of the first byte: 0x8B & 0x1F is 11. Its top bit
    // selects the field.
    EXPECT_EQ(describe(0x61, 0x02, "8B 94 2C")["line"], 11);

    const kvn::Json camera = describe(0x51, 0x53, "FF 06 00 00 01 00 80 00 00 04 00 00");
    ASSERT_EQ(camera["commands"].size(), 1u);
    // Camera 255 is the broadcast address, which the text spells as All cameras while the field
    // keeps the number.
    EXPECT_EQ(camera["commands"][0],
              (kvn::Json{{"camera", 255}, {"group", 1}, {"parameter", 0}, {"type", 128}, {"operation", "assign"},
                         {"values", {0.5}}, {"name", "Video \u25B8 Video mode"},
                         {"text", "All cameras: Video \u25B8 Video mode = 0.5"}}));
    // Signed elements, as many as fit.
    EXPECT_EQ(describe(0x51, 0x53, "01 09 00 00 00 08 02 00 FF FF 02 00 07 00 00 00")["commands"][0]["values"],
              (kvn::Json{-1, 2}));

    const kvn::Json tally = describe(0x51, 0x52, "31 21");
    EXPECT_EQ(tally["cameras"], (kvn::Json{{{"camera", 1}, {"program", true}, {"preview", false}},
                                           {{"camera", 2}, {"program", false}, {"preview", true}}}));
    // Two cameras come from the single byte 0x21, one per nibble. The header byte 0x31 gives
    // version 3 in its high nibble and the monitor flags in its low bits, program set and preview
    // clear.
    EXPECT_EQ(tally["count"], 2);
    EXPECT_EQ(tally["monitorProgram"], true);
    EXPECT_EQ(tally["monitorPreview"], false);
    EXPECT_EQ(tally["version"], 3);
    const kvn::Json empty = describe(0x51, 0x52, "");
    EXPECT_EQ(empty["count"], 0);
    // Without a header byte these fields are left out, so a reader can tell an unknown flag from
    // one that is false.
    EXPECT_FALSE(empty.contains("monitorProgram"));
    EXPECT_FALSE(empty.contains("version"));

    const kvn::Json atc = describe(0x60, 0x60, "58 10 E8 20 90 30 10 40 78 50 50 60 90 70 10 80");
    // Bit 3 of each byte carries the distributed bits, the first eight bytes making dbb1 and the
    // last eight dbb2, lowest bit first. Here it is set in bytes 0 and 2 (58 and E8), giving 5,
    // and then only in byte 8 (78), giving 1.
    EXPECT_EQ(atc["dbb1"], 5);
    EXPECT_EQ(atc["dbb2"], 1);
    EXPECT_EQ(atc["kind"], "type 0x05");
    // The high nibbles alternate between time and user bits. The user nibbles arrive as 1 to 8,
    // lowest first, and are shown highest first.
    EXPECT_EQ(atc["userBits"], "87 65 43 21");

    const kvn::Json klv = describe(0x44, 0x04, "06 0E 2B 34 02 0B 01 01 0E 01 03 01 01 00 00 00 81 90");
    EXPECT_EQ(klv["items"][0]["name"], "MISB ST 0601 UAS datalink");
    // The length bytes 81 90 are the BER long form: one length byte follows, 0x90, or 144. The
    // stated length is reported even though no value bytes are present.
    EXPECT_EQ(klv["items"][0]["length"], 144);

    const kvn::Json cdp = describe(0x61, 0x01, "96 69 15 5F C1 00 02 71 D0 80 00 80 72 E1 FE 01 02 74 00 02 00");
    EXPECT_EQ(cdp["timecode"], "10:00:00;00");
    // A failed checksum is reported beside the decoded fields and doesn't suppress them.
    EXPECT_EQ(cdp["error"], "checksum");
    EXPECT_EQ(cdp["cea708Pairs"], 1);
    // The sequence is the big-endian counter after the 0x74 footer mark, here 00 09.
    EXPECT_EQ(describe(0x43, 0x02, "51 15 0D 02 00 00 00 00 00 74 00 09 00")["sequence"], 9);
}

TEST(SdiAncDescribe, OutsideInputStaysInsideThePayload)
{
    // A KLV length of 0x84 FF FF FF FF reaches past the payload: one item, the walk ends.
    const kvn::Json huge = describe(0x44, 0x04, "06 0E 2B 34 00 00 00 00 00 00 00 00 00 00 00 00 84 FF FF FF FF 06 0E 2B 34");
    // The four bytes left after the length begin like another key, yet they must not be counted as
    // a second item.
    ASSERT_EQ(huge["items"].size(), 1u);
    EXPECT_EQ(huge["items"][0]["length"], 0xFFFFFFFFu);
    // 127 length bytes: the value saturates instead of wrapping.
    std::string longForm = "06 0E 2B 34 00 00 00 00 00 00 00 00 00 00 00 00 FF";
    // The 0xFF above announces 127 length bytes (0x80 + 127), and the loop supplies all of them.
    for (int i = 0; i < 127; ++i)
        longForm += " FF";
    const kvn::Json saturated = describe(0x44, 0x04, longForm);
    ASSERT_EQ(saturated["items"].size(), 1u);
    EXPECT_EQ(saturated["items"][0]["length"], ~std::uint64_t{0});
    // Length bytes announced past the end: what is there.
    EXPECT_EQ(describe(0x44, 0x04, "06 0E 2B 34 00 00 00 00 00 00 00 00 00 00 00 00 83 01")["items"][0]["length"], 1);

    // Camera text that is not UTF-8 still makes a description JSON can write.
    const kvn::Json text = describe(0x51, 0x53, "01 07 00 00 07 01 05 00 C3 28 FF 00");
    // C3 opens a two-byte sequence that 28 can't continue, and FF never occurs in UTF-8. By
    // default nlohmann's dump throws on such a string.
    EXPECT_NO_THROW(kvn::dumpJson(text));
    // A command whose length runs past the payload ends the walk.
    EXPECT_EQ(summary(0x51, 0x53, "01 06 00 00 00 03 80 00 00 04 00 00 01 20 00 00 00 03"),
              "Camera 1: Lens \u25B8 Aperture (normalised) = 0.5");
}

TEST(SdiAncDescribe, TextHelpers)
{
    EXPECT_EQ(numberText(25.0), "25");
    EXPECT_EQ(numberText(30000.0 / 1001), "29.97");
    EXPECT_EQ(numberText(1e13), "1e+13");
    EXPECT_EQ(numberText(-3.0000000001), "-3");
    EXPECT_EQ(numberText(0.5), "0.5");
    EXPECT_EQ(numberText(std::nan("")), "nan");
    const Bytes seventy(70, 0xAB);
    const std::string dump = hexDump(seventy, 64);
    // 64 bytes make 128 digits and 63 spaces, 191 characters; the cut adds a space and an ellipsis
    // of three UTF-8 bytes, 195 in all. The six bytes checked next are therefore the last pair,
    // the space and the ellipsis.
    EXPECT_EQ(dump.size(), 64u * 3 - 1 + 4);
    EXPECT_EQ(dump.substr(dump.size() - 6), "AB \u2026");
}

}  // namespace
