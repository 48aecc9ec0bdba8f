#pragma once
// What a track shares with its connection (internal).
#include "platform/rtc/media_handler.h"
#include "platform/rtc/track.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kvn::rtc::detail {

// Where a track's packets go: the connection's transport.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    // Any thread. False when the packet could not leave.
    virtual bool sendPacket(const message_ptr& message) = 0;
    // The track's description changed (routing follows it).
    virtual void trackChanged() = 0;
    virtual size_t mtu() const = 0;
};

struct TrackState {
    mutable std::mutex mutex;  // description, handler, callbacks
    Description::Media description;
    std::shared_ptr<MediaHandler> handler;
    std::function<void()> onOpen;
    std::function<void()> onClosed;
    std::function<void(message_variant)> onMessage;
    std::function<void(const message_ptr&)> onPacket;
    std::weak_ptr<PacketSink> sink;
    message_callback direct;  // to the sink, bypassing the chain (made once)
    std::mutex sendMutex;  // one outgoing batch of the track at a time
    std::atomic<bool> open{false};
    std::atomic<bool> closed{false};

    explicit TrackState(Description::Media media) : description(std::move(media)) {}
};

struct TrackAccess {
    static std::shared_ptr<Track> make(Description::Media description, std::weak_ptr<PacketSink> sink);
    static std::shared_ptr<TrackState> state(const Track& track) { return track.state_; }
    // Layer's thread: one packet from the peer, through the chain to onMessage.
    static void receive(Track& track, message_ptr message);
    static void open(Track& track);
    // The connection ended: closed without a word to the peer.
    static void closeFromConnection(Track& track);
};

}  // namespace kvn::rtc::detail
