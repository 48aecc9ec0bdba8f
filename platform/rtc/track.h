#pragma once
// One audio or video section of a peer connection: its description (the
// local view: direction as seen from this side, the codecs this side
// accepts), its handler chain and the packets that reach it. Made by
// PeerConnection::addTrack or, for the peer's sections, by applying its
// offer (onTrack). Open while the connection's DTLS-SRTP is up.
//
// Callbacks run on the layer's thread (messages, open and close); send and
// the requests may be called from any thread.
#include "platform/rtc/description.h"
#include "platform/rtc/message.h"

#include <functional>
#include <memory>
#include <string>

namespace kvn::rtc {

class MediaHandler;
namespace detail {
struct TrackState;
struct TrackAccess;
}  // namespace detail

class Track final : public std::enable_shared_from_this<Track> {
public:
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    std::string mid() const;
    Description::Direction direction() const;
    Description::Media description() const;
    // Replaces the local view (the answer is written from it); the chain
    // hears of it (MediaHandler::media).
    void setDescription(Description::Media description);

    bool isOpen() const;
    bool isClosed() const;
    void close();

    // One RTP packet (or RTCP as a Control message) through the chain to the
    // peer. False while the track is not open; std::runtime_error once it is
    // closed.
    bool send(message_variant data);
    bool send(const std::byte* data, size_t size);
    bool send(message_ptr message);
    // One encoded frame for the chain's packetizer, with its RTP timestamp.
    bool sendFrame(binary frame, FrameInfo info);
    bool sendFrame(const std::byte* data, size_t size, FrameInfo info);

    void onOpen(std::function<void()> callback);
    void onClosed(std::function<void()> callback);
    void onMessage(std::function<void(message_variant data)> callback);
    // RTP and RTCP arrive as binary; text only on data channels.
    void onMessage(std::function<void(binary data)> binaryCallback, std::function<void(std::string data)> stringCallback);
    // RTP (Binary) and RTCP (Control) as they left the chain, each RTP
    // packet with the header the transport read (Message::rtp): a receiver
    // reads nothing twice. Set, it takes the messages onMessage would get.
    void onPacket(std::function<void(const message_ptr& packet)> callback);
    void resetCallbacks();

    void setMediaHandler(std::shared_ptr<MediaHandler> handler);
    // Appends to the chain (sets it when there is none).
    void chainMediaHandler(std::shared_ptr<MediaHandler> handler);
    std::shared_ptr<MediaHandler> getMediaHandler();

    // Asked of the chain: a key frame (PLI), a bit rate (REMB). False when
    // no element sent it.
    bool requestKeyframe();
    bool requestBitrate(unsigned int bitrate);

    size_t maxMessageSize() const;

private:
    explicit Track(std::shared_ptr<detail::TrackState> state);
    bool transmit(message_ptr message);

    std::shared_ptr<detail::TrackState> state_;
    friend struct detail::TrackAccess;
};

}  // namespace kvn::rtc
