#pragma once
// A media handler: one element of a track's chain (packetizers, RTCP
// senders and responders, the program's own feedback handlers), or the one
// a peer connection runs on every incoming packet before any track.
//
// A track sends through its chain from the first element to the last and
// receives from the last to the first: the first element is the one set on
// the track, later ones are added with addToChain. Each element may change,
// drop or add messages in the vector it is given, and may send packets of
// its own through `send`, which goes straight to the transport (RTCP as
// Control messages, RTP as Binary ones). Incoming runs on the layer's
// thread; outgoing on the thread that sends; an element guards what the two
// share.
#include "platform/rtc/description.h"
#include "platform/rtc/message.h"

#include <memory>
#include <mutex>

namespace kvn::rtc {

class MediaHandler : public std::enable_shared_from_this<MediaHandler> {
public:
    MediaHandler();
    virtual ~MediaHandler();

    // The track's description was set or changed.
    virtual void media(const Description::Media& description);
    virtual void incoming(message_vector& messages, const message_callback& send);
    virtual void outgoing(message_vector& messages, const message_callback& send);
    // Whether this element sent the request (a PLI, a REMB...).
    virtual bool requestKeyframe(const message_callback& send);
    virtual bool requestBitrate(unsigned int bitrate, const message_callback& send);

    std::shared_ptr<MediaHandler> next();
    std::shared_ptr<const MediaHandler> next() const;
    std::shared_ptr<MediaHandler> last();
    // Replaces what follows this element.
    void setNext(std::shared_ptr<MediaHandler> handler);
    // Appends at the end of the chain; std::invalid_argument when the
    // handler is in the chain already.
    void addToChain(std::shared_ptr<MediaHandler> handler);

    // What tracks call: every element of the chain from this one, in the
    // order above. The requests are asked of every element; true when one
    // of them sent it.
    void mediaChain(const Description::Media& description);
    void incomingChain(message_vector& messages, const message_callback& send);
    void outgoingChain(message_vector& messages, const message_callback& send);
    bool requestKeyframeChain(const message_callback& send);
    bool requestBitrateChain(unsigned int bitrate, const message_callback& send);

private:
    std::vector<std::shared_ptr<MediaHandler>> chain();
    void incomingFrom(message_vector& messages, const message_callback& send, size_t depth);

    mutable std::mutex mutex_;
    std::shared_ptr<MediaHandler> next_;
};

}  // namespace kvn::rtc
