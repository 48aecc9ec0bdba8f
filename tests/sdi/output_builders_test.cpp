// The builders of an output's AFD, tally and camera control packets.
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/output_packets.h"
#include "tests/sdi/sdi_bytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kvn::sdi;
using namespace kvn::sdi::test;

namespace {

TEST(SdiOutputPackets, AfdNamesAndBytes)
{
    for (const unsigned reserved : {0u, 1u, 5u, 6u, 7u, 12u, 16u, 255u})
        EXPECT_EQ(afdName(reserved), "reserved") << reserved;
    EXPECT_EQ(afdName(2), "box 16:9 (top)");
    EXPECT_EQ(afdName(8), "full frame");
    EXPECT_EQ(afdName(15), "16:9 (with 4:3 centre)");

    EXPECT_EQ(hex(buildAfd(10, 1, 0, 0, 0)), "54 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(buildAfd(9, 0, 0xC, 0x0102, 480)), "48 00 00 C0 01 02 01 E0");
    EXPECT_EQ(hex(buildAfd(0x1A, 1, 0, 0, 0)), "54 00 00 00 00 00 00 00");  // four bits of code
}

TEST(SdiOutputPackets, Tally)
{
    std::vector<CameraTally> three(3);
    three[1].program = true;
    three[2].preview = true;
    EXPECT_EQ(hex(buildTally(false, false, three)), "00 10 02");
    EXPECT_EQ(describeTally(buildTally(false, false, three))["text"], "Tally: program 2, preview 3");

    // A camera on both carries both bits; the monitor flags sit in byte 0.
    std::vector<CameraTally> both{{true, true}};
    EXPECT_EQ(hex(buildTally(true, true, both)), "03 03");
    EXPECT_EQ(hex(buildTally(false, true, {})), "02");

    // At most 508 cameras: one ancillary packet of 255 bytes.
    std::vector<CameraTally> many(600, {true, false});
    const Bytes packet = buildTally(false, false, many);
    ASSERT_EQ(packet.size(), 255u);
    EXPECT_EQ(packet.back(), 0x11);
    EXPECT_EQ(describeTally(packet)["count"], 508);
}

TEST(SdiOutputPackets, CameraCommandsPerFrame)
{
    std::deque<Bytes> queue{Bytes(200, 1), Bytes(100, 2)};
    EXPECT_EQ(takeCameraCommands(queue).size(), 200u);
    EXPECT_EQ(takeCameraCommands(queue), Bytes(100, 2));
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(takeCameraCommands(queue).empty());

    // Whole commands only, below 256 bytes together.
    queue = {Bytes(12, 1), Bytes(12, 2), Bytes(240, 3)};
    EXPECT_EQ(takeCameraCommands(queue).size(), 24u);
    EXPECT_EQ(takeCameraCommands(queue).size(), 240u);

    // A command too long for any packet is dropped, the next one waits.
    queue = {Bytes(300, 9), Bytes(8, 4)};
    EXPECT_TRUE(takeCameraCommands(queue).empty());
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(takeCameraCommands(queue), Bytes(8, 4));
}

}  // namespace
