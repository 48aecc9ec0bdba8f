// DCEP messages read before anything trusts them: whole ones of every
// channel type, and truncated, lying or unknown ones refused with a reason.
#include "platform/rtc/impl/dcep.h"

#include <gtest/gtest.h>

namespace kvn::rtc::detail {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    return std::vector<uint8_t>(values.begin(), values.end());
}

std::vector<uint8_t> open(uint8_t type, uint32_t parameter, const std::string& label, const std::string& protocol,
                          int labelLength = -1)
{
    const uint16_t ll = labelLength < 0 ? uint16_t(label.size()) : uint16_t(labelLength);
    std::vector<uint8_t> out = {0x03, type, 0, 7, uint8_t(parameter >> 24), uint8_t(parameter >> 16),
                                uint8_t(parameter >> 8), uint8_t(parameter), uint8_t(ll >> 8), uint8_t(ll),
                                uint8_t(protocol.size() >> 8), uint8_t(protocol.size())};
    out.insert(out.end(), label.begin(), label.end());
    out.insert(out.end(), protocol.begin(), protocol.end());
    return out;
}

TEST(Dcep, OpensOfEveryChannelType)
{
    struct Case {
        uint8_t type;
        bool unordered;
        ChannelType kind;
        uint32_t parameter;
    };
    const Case cases[] = {
        {0x00, false, ChannelType::Reliable, 0},
        {0x80, true, ChannelType::Reliable, 0},
        {0x01, false, ChannelType::PartialReliableRexmit, 3},
        {0x81, true, ChannelType::PartialReliableRexmit, 0},
        {0x02, false, ChannelType::PartialReliableTimed, 150},
        {0x82, true, ChannelType::PartialReliableTimed, 1000},
    };
    for (const Case& c : cases) {
        const auto data = open(c.type, c.parameter, "kavr", "p");
        const auto message = readDcep(data.data(), data.size());
        ASSERT_TRUE(message) << int(c.type);
        EXPECT_EQ(message->type, DcepType::Open);
        EXPECT_EQ(message->open.unordered, c.unordered);
        EXPECT_EQ(message->open.type, c.kind);
        EXPECT_EQ(message->open.reliabilityParameter, c.parameter);
        EXPECT_EQ(message->open.priority, 7);
        EXPECT_EQ(message->open.label, "kavr");
        EXPECT_EQ(message->open.protocol, "p");
        // What we write reads back the same.
        const binary written = writeDcepOpen(message->open);
        const auto again = readDcep(reinterpret_cast<const uint8_t*>(written.data()), written.size());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->open.label, "kavr");
        EXPECT_EQ(again->open.type, c.kind);
        EXPECT_EQ(again->open.unordered, c.unordered);
    }
    const auto ack = bytes({0x02});
    ASSERT_TRUE(readDcep(ack.data(), ack.size()));
    EXPECT_EQ(readDcep(ack.data(), ack.size())->type, DcepType::Ack);
    const auto empty = open(0x00, 0, "", "");
    ASSERT_TRUE(readDcep(empty.data(), empty.size()));
}

TEST(Dcep, BrokenMessagesAreRefusedWithTheReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* reason;
    };
    auto truncated = open(0x00, 0, "kavr", "p");
    truncated.pop_back();
    const Case cases[] = {
        {"nothing", {}, "an empty DCEP message"},
        {"an unknown message type", bytes({0x04, 0, 0, 0}), "a DCEP message of an unknown type"},
        {"a header cut short", bytes({0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "DATA_CHANNEL_OPEN shorter than its header"},
        {"its protocol cut short", truncated, "DATA_CHANNEL_OPEN whose label or protocol runs past its end"},
        {"a label length of 65535", open(0x00, 0, "kavr", "", 0xffff),
         "DATA_CHANNEL_OPEN whose label or protocol runs past its end"},
        {"an unknown channel type", open(0x03, 0, "kavr", ""), "DATA_CHANNEL_OPEN of an unknown channel type"},
        {"an unknown unordered type", open(0x7f, 0, "kavr", ""), "DATA_CHANNEL_OPEN of an unknown channel type"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(readDcep(c.data.data(), c.data.size(), &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

}  // namespace
}  // namespace kvn::rtc::detail
