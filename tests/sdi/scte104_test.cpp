// SCTE-104: the description of received messages, damaged ones included,
// and the messages an output builds.
#include "devices/sdi/output_packets.h"
#include "devices/sdi/scte104.h"
#include "tests/sdi/sdi_bytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kvn::sdi;
using namespace kvn::sdi::test;

namespace {

// Feeds SCTE-104 messages to describeScte104 and compares the JSON, then compares the output of
// the builders byte for byte. Literal messages, whole and damaged, come first. Messages from
// buildSpliceRequest and buildTimeSignal are then cut at each length and also read back whole,
// which ties the builders to the reader. The remaining tests pin the operation names that appear
// in the descriptions and the exact bytes built. The tests share no state.
TEST(SdiScte104, DescribesMessages)
{
    struct Case {
        const char* hex;
        const char* text;
    };
    // With time_type 0 the operation count sits at offset 12, and each operation follows as a
    // two-byte id, a two-byte data length and the data. In the splice start row, 01 01 is the id,
    // 00 0E announces 14 bytes, 0F A0 is 4000 ms and 01 2C is 300 tenths of a second, shown as
    // 30.0 s.
    const Case cases[] = {
        {"08", "SCTE-104 (empty)"},
        {"08 FF FF 00 0B 00 00 07 00 00 00 00", "SCTE-104 multiple_operation_message (short)"},
        // time_type 1 moves num_ops to offset 17; a 17-byte message has none.
        {"08 FF FF 00 11 00 00 07 00 00 00 01 00 00 00 00 00 00", "SCTE-104 (short)"},
        {"08 FF FF 00 10 00 00 07 00 00 00 00 01 01 02 00 00", "SCTE-104: splice_null"},
        {"08 FF FF 00 1E 00 00 01 00 00 00 00 01 01 01 00 0E 01 00 00 00 05 00 00 0F A0 01 2C 00 00 01",
         "SCTE-104: splice start (normal), event 5, preroll 4000 ms, break 30.0 s, auto return"},
        // data_length 14 with only 10 data bytes: the operation keeps its name.
        {"08 FF FF 00 1A 00 00 01 00 00 00 00 01 01 01 00 0E 01 00 00 00 05 00 00 0F A0 01", "SCTE-104: splice_request"},
        {"08 FF FF 00 12 00 00 01 00 00 00 00 02 01 04 00 02 07 D0 02 00 00 00",
         "SCTE-104: time_signal, preroll 2000 ms; op 0x0200"},
        // time_type 2: four time stamp bytes before num_ops.
        {"08 FF FF 00 16 00 00 01 00 00 00 02 AA BB CC DD 01 01 04 00 02 00 64",
         "SCTE-104: time_signal, preroll 100 ms"},
        // A segmentation descriptor: type 0x34 after an upid of 2 bytes; 60 s; cancel.
        {"08 FF FF 00 1C 00 00 01 00 00 00 00 01 01 0B 00 0C 00 00 00 2A 01 00 3C 09 02 AB CD 34",
         "SCTE-104: segmentation type 0x34, event 42, 60 s, cancel"},
        // Its upid reaching the end of the data: no type.
        {"08 FF FF 00 1B 00 00 01 00 00 00 00 01 01 0B 00 0B 00 00 00 2A 00 00 3C 09 02 AB CD",
         "SCTE-104: insert_segmentation_descriptor"},
        // num_ops 3 with room for one.
        {"08 FF FF 00 10 00 00 07 00 00 00 00 03 01 02 00 00", "SCTE-104: splice_null"},
        {"08 FF FF 00 0C 00 00 07 00 00 00 00 00", "SCTE-104:"},
        {"08 00 03 00 10 00 00 00 00 00 00 05 00 00 00 00", "SCTE-104 alive_request"},
        {"08 00 01 00 10 00 00 00 00 00 00 05", "SCTE-104 (short)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeScte104(bytes(c.hex))["text"], c.text) << c.hex;

    // Comparing the whole object also proves that a lone first byte yields no further keys, such
    // as payloadDescriptor or ops.
    const kvn::Json one = describeScte104(bytes("08"));
    EXPECT_EQ(one, (kvn::Json{{"format", "SCTE-104"}, {"text", "SCTE-104 (empty)"}}));

    // Rows 4 and 12 of the table are used by index here and below, so a row inserted before them
    // shifts both lookups.
    const kvn::Json splice = describeScte104(bytes(cases[4].hex));
    EXPECT_EQ(splice["payloadDescriptor"], 8);
    EXPECT_EQ(splice["messageNumber"], 1);
    EXPECT_EQ(splice["asIndex"], 0);
    const kvn::Json& op = splice["ops"][0];
    EXPECT_EQ(op, (kvn::Json{{"op", "splice_request"}, {"id", 0x0101}, {"length", 14}, {"spliceType", 1},
                             {"eventId", 5}, {"programId", 0}, {"prerollMs", 4000}, {"breakDuration", 30.0},
                             {"availNum", 0}, {"availsExpected", 0}, {"autoReturn", true}}));
    // The comparison above can't tell 30 from 30.0, because nlohmann::json compares integers and
    // floats by value; the type needs its own check.
    EXPECT_TRUE(op["breakDuration"].is_number_float());

    // A single operation message has its number at offset 11, not at offset 7 as in a multiple
    // operation message.
    const kvn::Json single = describeScte104(bytes(cases[12].hex));
    EXPECT_EQ(single["op"], "alive_request");
    EXPECT_EQ(single["messageNumber"], 5);
}

TEST(SdiScte104, MessagesCutAtEveryLength)
{
    // A splice request then a time signal with its segmentation descriptor:
    // every prefix describes something, with no more operations than are whole.
    SpliceRequest request;
    // Only the event id is set. The defaults of SpliceRequest supply the rest, and the text
    // expected at the end of this test pins them: normal start, 4000 ms, no break, auto return.
    request.spliceEventId = 9;
    Bytes full = buildSpliceRequest(request, 3);
    const Bytes signal = buildTimeSignal(1000, 3, 0x30, 77, 30);
    for (const Bytes& message : {full, signal}) {
        for (std::size_t n = 0; n <= message.size(); ++n) {
            // The loop starts at 0, so an empty message is covered too, and the copy holds just
            // the n bytes that the reader may look at.
            const Bytes cut(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(n));
            const kvn::Json d = describeScte104(cut);
            ASSERT_TRUE(d["text"].is_string()) << n;
            EXPECT_EQ(d["format"], "SCTE-104");
            // Shorter prefixes aren't required to say "(short)": one cut inside an operation's
            // data may still show the operation's name.
            if (n == message.size()) {
                EXPECT_EQ(d["text"].get<std::string>().find("(short)"), std::string::npos) << d.dump();
            }
        }
    }
    EXPECT_EQ(describeScte104(signal)["text"],
              "SCTE-104: time_signal, preroll 1000 ms; segmentation type 0x30, event 77, 30 s");
    EXPECT_EQ(describeScte104(full)["text"], "SCTE-104: splice start (normal), event 9, preroll 4000 ms, break 0.0 s, auto return");
}

TEST(SdiScte104, OperationNames)
{
    EXPECT_EQ(scte104OpName(0x0001), "init_request");
    EXPECT_EQ(scte104OpName(0x010B), "insert_segmentation_descriptor");
    EXPECT_EQ(scte104OpName(0x0300), "insert_audio_descriptor");
    // An id without a name falls back to four upper-case hexadecimal digits, the form seen in
    // descriptions of unknown operations.
    EXPECT_EQ(scte104OpName(0x0200), "op 0x0200");
    EXPECT_EQ(scte104OpName(0xFFFF), "op 0xFFFF");
}

TEST(SdiScte104, BuildsMessages)
{
    SpliceRequest none;
    none.spliceInsertType = 0;
    // Type 0 turns the request into a splice_null with data length 0, so none of the other request
    // fields reach the message.
    EXPECT_EQ(hex(buildSpliceRequest(none, 7)), "08 FF FF 00 10 00 00 07 00 00 00 00 01 01 02 00 00");

    SpliceRequest r;
    // The values differ from the defaults and mostly from each other, so swapped fields or byte
    // order would show: 600 tenths become 02 58, and message number 255 fills its byte.
    r.spliceInsertType = 3;
    r.spliceEventId = 0x01020304;
    r.uniqueProgramId = 0xABCD;
    r.preRollTime = 0;
    r.breakDuration = 600;
    r.availNum = 1;
    r.availsExpected = 2;
    r.autoReturn = false;
    EXPECT_EQ(hex(buildSpliceRequest(r, 255)),
              "08 FF FF 00 1E 00 00 FF 00 00 00 00 01 01 01 00 0E 03 01 02 03 04 AB CD 00 00 02 58 01 02 00");

    // Segmentation type -1 leaves the descriptor out and the count at 1. Type 0x22 below adds a
    // second operation, with the 120 s written as 00 78.
    EXPECT_EQ(hex(buildTimeSignal(2000, 1, -1, 0, 0)), "08 FF FF 00 12 00 00 01 00 00 00 00 01 01 04 00 02 07 D0");
    EXPECT_EQ(hex(buildTimeSignal(0, 2, 0x22, 0x0A0B0C0D, 120)),
              "08 FF FF 00 28 00 00 02 00 00 00 00 02 01 04 00 02 00 00 01 0B 00 12 0A 0B 0C 0D 00 00 78 00 00 22 00 00 00 "
              "01 01 01 01 03");

    Bytes be;
    appendBe32(be, 0xDEADBEEF);
    EXPECT_EQ(hex(be), "DE AD BE EF");
    EXPECT_EQ(buildScte104Message({}, 0x1FF)[7], 0xFF);  // the message number's low 8 bits
}

}  // namespace
