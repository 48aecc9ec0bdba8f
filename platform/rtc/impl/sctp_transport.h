#pragma once
// SCTP over DTLS (RFC 8261) for data channels: usrsctp in its AF_CONN mode,
// one association per connection, its packets handed to the DTLS transport
// and taken from it. usrsctp runs without timer threads here: its timers,
// its sockets and every call into it are on the layer's loop, so one
// association never races another. What a peer sends is bounded: messages
// larger than this side announced are dropped as their first pieces
// arrive, streams are limited by the INIT (kMaxStreams each way).
#include "platform/rtc/impl/sctp_reassembly.h"
#include "platform/rtc/message.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct socket;

namespace kvn::rtc::detail {

struct SctpSettings {
    uint16_t localPort = 5000;
    uint16_t remotePort = 5000;
    size_t mtu = 1200;                // of the DTLS datagrams that carry it
    size_t maxMessageSize = 262144;  // the largest message this side takes
};

class SctpTransport : public std::enable_shared_from_this<SctpTransport> {
public:
    static constexpr uint16_t kMaxStreams = 1024;

    struct Events {  // loop thread
        std::function<void(const uint8_t* data, size_t size)> output;  // one packet for DTLS
        std::function<void(uint16_t inbound, uint16_t outbound)> connected;
        std::function<void(const std::string& reason)> closed;
        std::function<void(uint16_t stream, uint32_t ppid, binary data)> message;
        std::function<void(uint16_t stream)> streamReset;  // the peer reset its outgoing side
        std::function<void(uint16_t stream, size_t bytes)> sent;  // a queued message left the queue
    };
    struct Outgoing {
        bool reset = false;  // reset the stream's outgoing side (after what went before)
        uint16_t stream = 0;
        uint32_t ppid = 0;
        binary data;
        bool unordered = false;
        std::optional<unsigned int> maxRetransmits;
        std::optional<std::chrono::milliseconds> lifetime;
    };

    // Loop thread. Throws std::runtime_error when usrsctp refuses a socket.
    static std::shared_ptr<SctpTransport> create(const SctpSettings& settings, Events events);
    ~SctpTransport();
    SctpTransport(const SctpTransport&) = delete;
    SctpTransport& operator=(const SctpTransport&) = delete;

    // Loop thread, all of them.
    void connect();
    void receive(const uint8_t* data, size_t size);  // one SCTP packet from DTLS
    // Queued behind what waits; sent as the association's window allows.
    void send(Outgoing message);
    size_t buffered(uint16_t stream) const;
    // Closes the stream's outgoing side once what was queued before it left.
    void resetStream(uint16_t stream);
    void close();  // an ABORT to the peer; no event follows
    bool isConnected() const { return connected_; }

    // Messages the peer sent larger than maxMessageSize (dropped); any thread.
    uint64_t oversized() const { return oversized_.load(); }

    // Associations not yet closed, over the process.
    static int live();
    // Clean-up, loop thread: stops usrsctp (and its one idle thread) once no
    // association is left; false while some are. The next create starts it again.
    static bool shutdownLibrary();
    // Clean-up, loop thread: aborts the associations still open once the
    // grace for ending them is over, so that none outlives the loop.
    static void abortAll();

private:
    friend struct SctpAccess;  // the fuzz target: an association with no socket, fed its reads

    // What one read of the association gave: a piece of a notification, or
    // of a message on the stream usrsctp named (`end` on the last piece).
    struct Piece {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        bool notification = false;
        bool end = false;
        std::optional<uint16_t> stream;
        uint32_t ppid = 0;
    };

    SctpTransport(const SctpSettings& settings, Events events);
    void open();
    void process();  // what the socket has for us, then what waits to go
    void readAll();
    void flush();
    // Loop thread: what follows a read, up to the events.
    void handlePiece(const Piece& piece);
    void handleData(uint16_t stream, uint32_t ppid, const uint8_t* data, size_t size, bool end);
    void handleNotification(const SctpEvent& event);
    void ended(const std::string& reason);

    static int output(void* address, void* buffer, size_t length, uint8_t tos, uint8_t setDf);
    static void upcall(struct socket* socket, void* argument, int flags);

    SctpSettings settings_;
    Events events_;
    uintptr_t id_ = 0;  // usrsctp's handle on us (never a pointer it could outlive)
    struct socket* socket_ = nullptr;
    bool connected_ = false;
    bool ended_ = false;
    bool processPosted_ = false;
    std::deque<Outgoing> queue_;
    std::map<uint16_t, size_t> bufferedBytes_;
    SctpReassembly reassembly_;
    std::atomic<uint64_t> oversized_{0};
};

}  // namespace kvn::rtc::detail
