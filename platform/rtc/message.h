#pragma once
// What flows through tracks and media handlers: one RTP or RTCP packet (or,
// on data channels, one message) with the facts the handlers need.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kvn::rtc {

using binary = std::vector<std::byte>;
using message_variant = std::variant<binary, std::string>;

// The media time of an encoded frame handed to Track::sendFrame; a
// packetizer turns it into the RTP timestamp of the frame's packets.
struct FrameInfo {
    explicit FrameInfo(uint32_t rtpTimestamp) : timestamp(rtpTimestamp) {}
    uint32_t timestamp = 0;
    uint8_t payloadType = 0;  // 0: the packetizer's own
};

// Delivery settings of a data-channel message (defined with the channels).
struct Reliability;

// The RTP header of a Binary message, read once where the packet came in
// (the transport): where its parts lie rather than pointers, so the record
// holds for any copy of the bytes. A headerLength of 0: not read.
struct RtpRecord {
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    uint32_t headerLength = 0;   // fixed header, CSRCs and extension
    uint32_t payloadLength = 0;  // padding excluded
    uint16_t extensionProfile = 0;
    uint32_t extensionOffset = 0;  // the extension's elements; 0: none
    uint32_t extensionLength = 0;

    bool read() const { return headerLength != 0; }
};

struct Message : binary {
    // Binary: RTP on tracks; Control: RTCP on tracks; String: text on data
    // channels; Reset: a data channel's stream reset.
    enum Type { Binary, String, Control, Reset };

    Message(size_t size, Type type = Binary) : binary(size), type(type) {}
    template <typename Iterator>
    Message(Iterator begin, Iterator end, Type type = Binary) : binary(begin, end), type(type) {}

    Type type;
    unsigned int stream = 0;  // the data channel's stream id
    int dscp = 0;             // DiffServ code point asked for (advisory)
    std::shared_ptr<Reliability> reliability;
    std::shared_ptr<FrameInfo> frameInfo;
    RtpRecord rtp;  // a received RTP packet's header
};

using message_ptr = std::shared_ptr<Message>;
using message_vector = std::vector<message_ptr>;
using message_callback = std::function<void(message_ptr message)>;

message_ptr make_message(size_t size, Message::Type type = Message::Binary, unsigned int stream = 0,
                         std::shared_ptr<Reliability> reliability = nullptr);
message_ptr make_message(const std::byte* data, size_t size, Message::Type type = Message::Binary,
                         unsigned int stream = 0, std::shared_ptr<Reliability> reliability = nullptr);
message_ptr make_message(binary&& data, Message::Type type = Message::Binary, unsigned int stream = 0,
                         std::shared_ptr<Reliability> reliability = nullptr);
// A binary message as a variant; a String message as its text.
message_variant to_variant(const Message& message);
// One callback for both kinds that hands each to its own.
std::function<void(message_variant)> splitMessages(std::function<void(binary)> binaryCallback,
                                                   std::function<void(std::string)> stringCallback);

}  // namespace kvn::rtc
