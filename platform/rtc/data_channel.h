#pragma once
// A WebRTC data channel (RFC 8831): one SCTP stream of a connection's
// association, carrying text and binary messages. Made by
// PeerConnection::createDataChannel (announced to the peer in-band with
// DCEP, RFC 8832, or agreed beforehand on a fixed stream id) or handed over
// by onDataChannel when the peer opens one.
//
// The channel lives as long as someone holds it: dropping the last
// reference closes it. Callbacks run on the layer's thread (messages, open,
// close, error) and should return quickly; send and close may be called
// from any thread, callbacks included.
#include "platform/rtc/message.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvn::rtc {

// How a channel delivers: ordered and reliable unless told. Partial
// reliability gives up a message after so many retransmissions, or after
// so long (one of the two).
struct Reliability {
    bool unordered = false;
    std::optional<std::chrono::milliseconds> maxPacketLifeTime;
    std::optional<unsigned int> maxRetransmits;
};

struct DataChannelInit {
    Reliability reliability;
    // Agreed beforehand: no DCEP, the stream id below on both sides.
    bool negotiated = false;
    std::optional<uint16_t> id;
    std::string protocol;
};

namespace detail {
struct ChannelState;
struct ChannelAccess;
}  // namespace detail

class DataChannel final {
public:
    ~DataChannel();  // closes
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    // The SCTP stream: chosen once the association is up (even ids for the
    // DTLS client, odd for the server), fixed from the start when negotiated.
    std::optional<uint16_t> stream() const;
    std::optional<uint16_t> id() const { return stream(); }
    std::string label() const;
    std::string protocol() const;
    Reliability reliability() const;

    bool isOpen() const;
    bool isClosed() const;
    // The largest message the peer takes (its a=max-message-size).
    size_t maxMessageSize() const;
    // Bytes handed to send and not yet given to SCTP.
    size_t bufferedAmount() const;

    // A text (String) or binary message. False while the channel is not
    // open yet; std::invalid_argument for a message over maxMessageSize();
    // std::runtime_error once the channel is closed.
    bool send(message_variant data);
    bool send(const std::byte* data, size_t size);
    // Resets the stream (RFC 8831 section 6.7); onClosed follows once the
    // peer closed its side too, or the connection ended.
    void close();

    void onOpen(std::function<void()> callback);
    void onClosed(std::function<void()> callback);
    void onError(std::function<void(std::string error)> callback);
    void onMessage(std::function<void(message_variant data)> callback);
    void onMessage(std::function<void(binary data)> binaryCallback, std::function<void(std::string data)> stringCallback);
    void resetCallbacks();

private:
    explicit DataChannel(std::shared_ptr<detail::ChannelState> state);
    std::shared_ptr<detail::ChannelState> state_;
    friend struct detail::ChannelAccess;
};

}  // namespace kvn::rtc
