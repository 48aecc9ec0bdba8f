// The notifications usrsctp hands up, read as the transport acts on them:
// the association's state changes and the peer's stream resets, whose
// stated length is believed only as far as the bytes and the event's own
// header go.
#include "platform/rtc/impl/sctp_reassembly.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvn::rtc::detail {
namespace {

template <typename T>
void put(std::vector<uint8_t>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The layouts usrsctp writes, in host order: sctp_assoc_change (20 bytes:
// type, flags, length, state, error, outbound, inbound, association) and
// sctp_stream_reset_event (12 bytes: type, flags, length, association;
// then the list).
std::vector<uint8_t> assocChange(uint16_t state, uint16_t outbound, uint16_t inbound, size_t size = 20)
{
    std::vector<uint8_t> bytes(20, 0);
    put<uint16_t>(bytes, 0, 1);
    put<uint32_t>(bytes, 4, 20);
    put(bytes, 8, state);
    put(bytes, 12, outbound);
    put(bytes, 14, inbound);
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> streamReset(uint16_t flags, uint32_t statedLength, const std::vector<uint16_t>& streams)
{
    std::vector<uint8_t> bytes(12 + 2 * streams.size(), 0);
    put<uint16_t>(bytes, 0, 9);
    put(bytes, 2, flags);
    put(bytes, 4, statedLength);
    for (size_t i = 0; i < streams.size(); ++i)
        put(bytes, 12 + 2 * i, streams[i]);
    return bytes;
}

TEST(SctpNotification, StatesAndStreamResets)
{
    using Kind = SctpEvent::Kind;
    constexpr uint16_t kIncoming = 1, kOutgoing = 2, kDenied = 4;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t maxStreams;
        Kind kind;
        std::vector<uint16_t> streams;
    } cases[] = {
        {"up", assocChange(1, 8, 16), 1024, Kind::Up, {}},
        {"restarted", assocChange(3, 8, 16), 1024, Kind::Up, {}},
        {"lost", assocChange(2, 0, 0), 1024, Kind::Lost, {}},
        {"shut down", assocChange(4, 0, 0), 1024, Kind::ShutDown, {}},
        {"no association", assocChange(5, 0, 0), 1024, Kind::CannotAssociate, {}},
        {"a state it ignores", assocChange(6, 0, 0), 1024, Kind::Other, {}},
        {"a change too short to read", assocChange(1, 8, 16, 19), 1024, Kind::Other, {}},
        {"incoming streams reset", streamReset(kIncoming, 16, {1, 3}), 1024, Kind::StreamsReset, {1, 3}},
        {"outgoing only", streamReset(kOutgoing, 16, {1, 3}), 1024, Kind::Other, {}},
        {"refused", streamReset(kIncoming | kDenied, 16, {1, 3}), 1024, Kind::Other, {}},
        {"a length past the bytes", streamReset(kIncoming, 4000, {1, 3}), 1024, Kind::StreamsReset, {1, 3}},
        {"a length inside the event's header", streamReset(kIncoming, 4, {1, 3}), 1024, Kind::StreamsReset, {}},
        {"more streams than the limit", streamReset(kIncoming, 18, {5, 6, 7}), 2, Kind::StreamsReset, {5, 6}},
        {"two bytes", {1, 0}, 1024, Kind::Other, {}},
    };
    for (const auto& c : cases) {
        const SctpEvent event = readSctpNotification(c.bytes.data(), c.bytes.size(), c.maxStreams);
        EXPECT_EQ(event.kind, c.kind) << c.what;
        EXPECT_EQ(event.streams, c.streams) << c.what;
    }
    const std::vector<uint8_t> up = assocChange(1, 8, 16);
    const SctpEvent event = readSctpNotification(up.data(), up.size(), 1024);
    EXPECT_EQ(std::pair(event.inbound, event.outbound), std::pair(uint16_t(16), uint16_t(8)));
}

}  // namespace
}  // namespace kvn::rtc::detail
