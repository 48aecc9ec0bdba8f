/*
 * Translates DCEP messages to and from bytes, with big-endian fields and no state between calls.
 * readDcep chooses by the first byte and leaves an open to readOpen, while the two writers build
 * the same layout for sending.
 */
#include "platform/rtc/impl/dcep.h"

namespace kvn::rtc::detail {
namespace {

// Type at byte 0, channel type at 1, priority at 2, reliability parameter at 4, label length at 8,
// protocol length at 10; the two texts follow without terminators.
constexpr size_t kOpenHeader = 12;

void put16(binary& out, uint16_t value)
{
    out.push_back(std::byte(value >> 8));
    out.push_back(std::byte(value));
}

void put32(binary& out, uint32_t value)
{
    put16(out, uint16_t(value >> 16));
    put16(out, uint16_t(value));
}

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t get32(const uint8_t* p) { return uint32_t(get16(p)) << 16 | get16(p + 2); }

// The constant false lets readOpen refuse and return in one statement; a null reason is allowed.
bool refuse(std::string* reason, const char* why)
{
    if (reason)
        *reason = why;
    return false;
}

bool readOpen(const uint8_t* data, size_t size, DcepOpen& out, std::string* reason)
{
    if (size < kOpenHeader)
        return refuse(reason, "DATA_CHANNEL_OPEN shorter than its header");
    const uint8_t channelType = data[1];
    // The low seven bits are the kind and the top bit means unordered, so 0x81 reads as unordered
    // PartialReliableRexmit.
    const uint8_t kind = channelType & 0x7f;
    if (kind > uint8_t(ChannelType::PartialReliableTimed))
        return refuse(reason, "DATA_CHANNEL_OPEN of an unknown channel type");
    const size_t labelLength = get16(data + 8);
    const size_t protocolLength = get16(data + 10);
    // The subtraction cannot wrap, since shorter messages were refused above. A 20-byte message
    // has 8 bytes for text: lengths 5 and 3 pass, 5 and 4 do not. Bytes left over after both texts
    // are ignored.
    if (labelLength + protocolLength > size - kOpenHeader)
        return refuse(reason, "DATA_CHANNEL_OPEN whose label or protocol runs past its end");
    out.unordered = (channelType & 0x80) != 0;
    out.type = static_cast<ChannelType>(kind);
    out.priority = get16(data + 2);
    out.reliabilityParameter = get32(data + 4);
    const char* text = reinterpret_cast<const char*>(data + kOpenHeader);
    out.label.assign(text, labelLength);
    out.protocol.assign(text + labelLength, protocolLength);
    return true;
}

}  // namespace

std::optional<DcepMessage> readDcep(const uint8_t* data, size_t size, std::string* reason)
{
    if (!data || size == 0) {
        refuse(reason, "an empty DCEP message");
        return std::nullopt;
    }
    DcepMessage message;
    switch (data[0]) {
    case uint8_t(DcepType::Ack):
        message.type = DcepType::Ack;
        return message;
    case uint8_t(DcepType::Open):
        message.type = DcepType::Open;
        if (!readOpen(data, size, message.open, reason))
            return std::nullopt;
        return message;
    default:
        refuse(reason, "a DCEP message of an unknown type");
        return std::nullopt;
    }
}

binary writeDcepOpen(const DcepOpen& open)
{
    binary out;
    out.reserve(kOpenHeader + open.label.size() + open.protocol.size());
    out.push_back(std::byte(DcepType::Open));
    out.push_back(std::byte(uint8_t(open.type) | (open.unordered ? 0x80 : 0)));
    put16(out, open.priority);
    // A reliable channel has no limit to state, so whatever the field holds is written as 0.
    put32(out, open.type == ChannelType::Reliable ? 0 : open.reliabilityParameter);
    put16(out, uint16_t(open.label.size()));
    put16(out, uint16_t(open.protocol.size()));
    for (char c : open.label)
        out.push_back(std::byte(c));
    for (char c : open.protocol)
        out.push_back(std::byte(c));
    return out;
}

binary writeDcepAck() { return binary{std::byte(DcepType::Ack)}; }

}  // namespace kvn::rtc::detail
