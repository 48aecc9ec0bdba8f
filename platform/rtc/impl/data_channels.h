#pragma once
// A connection's data channels (internal): the streams of its SCTP
// association, DCEP's opens and acknowledgements, the messages in and out.
// Public calls come from any thread; the association and everything it
// delivers live on the layer's loop.
#include "platform/rtc/data_channel.h"
#include "platform/rtc/impl/sctp_transport.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kvn::rtc::detail {

class DataChannels;

struct ChannelState {
    ChannelState(std::string label, const DataChannelInit& init)
        : label(std::move(label)), protocol(init.protocol), reliability(init.reliability), negotiated(init.negotiated)
    {
    }

    const std::string label;
    const std::string protocol;
    const Reliability reliability;
    const bool negotiated;
    std::weak_ptr<DataChannels> owner;
    std::atomic<int> stream{-1};  // -1 until chosen
    std::atomic<bool> open{false};
    std::atomic<bool> closed{false};    // nothing more goes out or comes in
    std::atomic<size_t> buffered{0};
    std::atomic<size_t> peerMaxMessageSize{65536};

    std::mutex mutex;  // the callbacks
    std::function<void()> onOpen;
    std::function<void()> onClosed;
    std::function<void(std::string)> onError;
    std::function<void(message_variant)> onMessage;

    // Loop thread:
    bool resetSent = false;
    bool closedFired = false;
};

struct ChannelAccess {
    static std::shared_ptr<DataChannel> make(std::shared_ptr<ChannelState> state);
};

// What the peer described of its SCTP end.
struct SctpPeer {
    uint16_t port = 5000;
    // Its a=max-message-size: 65536 when it said nothing (RFC 8841
    // section 6), "any" (0) up to what this side ever sends.
    size_t maxMessageSize = 65536;
};

class DataChannels : public std::enable_shared_from_this<DataChannels> {
public:
    // The largest message this layer sends, whatever a peer accepts.
    static constexpr size_t kMaxSendSize = 1024 * 1024;
    static constexpr size_t kDefaultMaxMessageSize = 262144;

    using Incoming = std::function<void(std::shared_ptr<DataChannel>)>;
    static std::shared_ptr<DataChannels> create(size_t localMaxMessageSize, Incoming incoming);

    // Any thread.
    std::shared_ptr<DataChannel> add(std::string label, DataChannelInit init);
    bool wanted() const;  // channels were asked for: the offer carries a data section
    void setPeer(SctpPeer peer);
    size_t localMaxMessageSize() const { return localMax_; }
    bool send(const std::shared_ptr<ChannelState>& state, message_variant data);
    void close(const std::shared_ptr<ChannelState>& state);
    uint64_t oversizedReceived() const;
    size_t count() const;

    // Loop thread: the association starts once DTLS is up, its packets go
    // out through `output`.
    void start(uint16_t localPort, size_t mtu, bool dtlsClient, std::function<void(const uint8_t*, size_t)> output);
    void receive(const uint8_t* data, size_t size);
    // The connection ended (any thread).
    void shutdown();

private:
    friend struct DataChannelsAccess;  // the fuzz target: the channels over an association with no socket

    using SctpMaker = std::shared_ptr<SctpTransport> (*)(const SctpSettings& settings, SctpTransport::Events events);

    DataChannels(size_t localMaxMessageSize, Incoming incoming);
    void post(std::function<void(DataChannels&)> task);
    // start() with the association `make` gives.
    void startWith(SctpMaker make, uint16_t localPort, size_t mtu, bool dtlsClient,
                   std::function<void(const uint8_t*, size_t)> output);
    // Loop thread:
    void connected(uint16_t inbound, uint16_t outbound);
    void announce(const std::shared_ptr<ChannelState>& state);
    void message(uint16_t stream, uint32_t ppid, binary data);
    void dcep(uint16_t stream, const binary& data);
    void peerOpened(uint16_t stream, const struct DcepOpen& open);
    void streamReset(uint16_t stream);
    void associationEnded(const std::string& reason);
    void finish(const std::shared_ptr<ChannelState>& state);
    void fail(const std::shared_ptr<ChannelState>& state, const std::string& error);
    void sendControl(uint16_t stream, binary data);
    std::optional<uint16_t> freeStream() const;
    std::shared_ptr<ChannelState> channelOn(uint16_t stream) const;

    const size_t localMax_;
    Incoming incoming_;

    mutable std::mutex mutex_;  // what follows
    bool wanted_ = false;
    bool ended_ = false;
    SctpPeer peer_;
    std::set<uint16_t> negotiatedIds_;
    std::vector<std::shared_ptr<ChannelState>> waiting_;  // not yet on a stream
    std::map<uint16_t, std::shared_ptr<ChannelState>> streams_;

    // Loop thread:
    std::shared_ptr<SctpTransport> sctp_;
    bool dtlsClient_ = true;
    uint16_t outboundStreams_ = 0;
    uint64_t unknownMessages_ = 0;
};

}  // namespace kvn::rtc::detail
