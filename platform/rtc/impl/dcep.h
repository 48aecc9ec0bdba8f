#pragma once
// The Data Channel Establishment Protocol (RFC 8832): the OPEN a peer sends
// on a new stream and the ACK that answers it, and the payload protocol
// identifiers of data-channel messages (RFC 8831 section 8). Reading checks
// every length against the message before it reads a field.
#include "platform/rtc/message.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kvn::rtc::detail {

// SCTP payload protocol identifiers.
enum class Ppid : uint32_t {
    Dcep = 50,
    String = 51,
    BinaryPartial = 52,  // deprecated
    Binary = 53,
    StringPartial = 54,  // deprecated
    StringEmpty = 56,
    BinaryEmpty = 57,
};

enum class DcepType : uint8_t { Ack = 0x02, Open = 0x03 };

// The channel types of DATA_CHANNEL_OPEN; 0x80 marks unordered delivery.
enum class ChannelType : uint8_t {
    Reliable = 0x00,
    PartialReliableRexmit = 0x01,
    PartialReliableTimed = 0x02,
};

struct DcepOpen {
    bool unordered = false;
    ChannelType type = ChannelType::Reliable;
    uint16_t priority = 0;
    uint32_t reliabilityParameter = 0;  // retransmissions or milliseconds
    std::string label;
    std::string protocol;
};

struct DcepMessage {
    DcepType type = DcepType::Ack;
    DcepOpen open;  // for Open
};

// nullopt, with the reason, for a message that is not a whole DCEP message
// of a known type.
std::optional<DcepMessage> readDcep(const uint8_t* data, size_t size, std::string* reason = nullptr);
binary writeDcepOpen(const DcepOpen& open);
binary writeDcepAck();

}  // namespace kvn::rtc::detail
