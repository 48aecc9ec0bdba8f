/*
 * Runs one SCTP association on usrsctp's user-space stack, with packets entering by receive() and
 * leaving through events_.output. create() registers the transport under a number and opens its
 * socket, and connect() then starts the association. Socket activity only posts process() to the
 * loop, which reads all that is waiting and then flushes the queue. Messages and stream resets
 * share that queue and wait in it until the association is up. The registry, the library's started
 * flag and the timer are shared by all transports; only the registry has a mutex, and the rest
 * relies on the loop thread.
 */
#include "platform/rtc/impl/sctp_transport.h"

#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"
#include "platform/rtc/impl/sctp_reassembly.h"

#include <usrsctp.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kvn::rtc::detail {
namespace {

// What a DTLS record over one datagram leaves for SCTP: the record header,
// the cipher's IV, tag or padding and MAC, generously.
constexpr size_t kDtlsOverhead = 100;
// 2 MiB, used both as the library default and as each socket's own send and receive buffer.
constexpr uint32_t kSocketBuffer = 2 * 1024 * 1024;
constexpr uint32_t kPartialDeliveryPoint = 64 * 1024;
// The most one read returns; a longer message comes in several pieces, and reassembly_ joins them.
constexpr size_t kReadChunk = 64 * 1024;
constexpr std::chrono::milliseconds kTick{10};

// usrsctp knows associations by an opaque address; ours is a number that
// names the transport here, so a late callback finds nothing instead of
// freed memory.
std::mutex gRegistryMutex;
// Weak, so that being registered doesn't keep a transport alive. An entry whose transport is gone
// still counts in live() until it is erased.
std::map<uintptr_t, std::weak_ptr<SctpTransport>> gRegistry;
// Starts at 1 and only goes up, so a number isn't handed to a second transport and none has the
// null address.
uintptr_t gNextId = 1;

// Loop thread:
bool gStarted = false;
// Zero means that no ticker is running.
guint gTicker = 0;
std::chrono::steady_clock::time_point gLastTick;

// The strong reference returned keeps the transport alive for the length of the callback, and the
// mutex is released before the caller does anything with it.
std::shared_ptr<SctpTransport> lookUp(uintptr_t id)
{
    std::lock_guard lock(gRegistryMutex);
    auto found = gRegistry.find(id);
    return found == gRegistry.end() ? nullptr : found->second.lock();
}

// Passes the time that really went by, not the nominal period: a tick that comes 25 ms after the
// last one hands usrsctp 25, so its timers keep pace on a busy loop.
void tick()
{
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - gLastTick);
    gLastTick = now;
    usrsctp_handle_timers(static_cast<uint32_t>(std::max<int64_t>(0, elapsed.count())));
}

// usrsctp's timers run while associations live, on the loop.
void startTicker()
{
    if (gTicker)
        return;
    // Reset at each start, or the first tick would count the whole time in which no ticker ran.
    gLastTick = std::chrono::steady_clock::now();
    gTicker = Loop::get()->repeat(kTick, [] {
        tick();
        if (SctpTransport::live() > 0)
            return true;
        // Cleared as the ticker stops itself, so that the next create() starts a new one.
        gTicker = 0;
        return false;
    });
}

void startLibrary(int (*output)(void*, void*, size_t, uint8_t, uint8_t))
{
    if (gStarted)
        return;
    gStarted = true;
    // Without threads of its own usrsctp depends on this code: timers advance in tick() and
    // packets are processed inside receive().
    usrsctp_init_nothreads(0, output, nullptr);
    // The retransmit and lifetime limits set in flush() need the partial reliability extension.
    usrsctp_sysctl_set_sctp_pr_enable(1);
    usrsctp_sysctl_set_sctp_ecn_enable(0);
    usrsctp_sysctl_set_sctp_delayed_sack_time_default(20);
    usrsctp_sysctl_set_sctp_max_chunks_on_queue(10 * 1024);
    // These are defaults for sockets opened later, so they have to be set before open(). The
    // retransmission timeouts are in milliseconds: they start at 1000 and stay between 200 and
    // 10000.
    usrsctp_sysctl_set_sctp_init_rtx_max_default(5);
    usrsctp_sysctl_set_sctp_path_rtx_max_default(5);
    usrsctp_sysctl_set_sctp_assoc_rtx_max_default(5);
    usrsctp_sysctl_set_sctp_rto_min_default(200);
    usrsctp_sysctl_set_sctp_rto_initial_default(1000);
    usrsctp_sysctl_set_sctp_rto_max_default(10000);
    usrsctp_sysctl_set_sctp_init_rto_max_default(10000);
    usrsctp_sysctl_set_sctp_heartbeat_interval_default(10000);
    usrsctp_sysctl_set_sctp_sendspace(kSocketBuffer);
    usrsctp_sysctl_set_sctp_recvspace(kSocketBuffer);
}

template <typename T>
bool option(struct socket* socket, int level, int name, const T& value)
{
    // The length comes from T, so the caller must pass the exact type the option expects; open()
    // makes typed copies of its constants for this.
    return usrsctp_setsockopt(socket, level, name, &value, sizeof value) == 0;
}

}  // namespace

int SctpTransport::live()
{
    std::lock_guard lock(gRegistryMutex);
    return static_cast<int>(gRegistry.size());
}

// True once the library is down, or if it was never started. On false it is still up and the call
// can be repeated, once the remaining transports are gone.
bool SctpTransport::shutdownLibrary()
{
    if (!gStarted)
        return true;
    if (live() > 0)
        return false;
    tick();  // frees what closed associations left
    if (usrsctp_finish() != 0)
        return false;
    // With the flag cleared, a later create() initializes the library again.
    gStarted = false;
    if (gTicker)
        Loop::get()->cancel(gTicker);
    gTicker = 0;
    return true;
}

// Gathers strong references under the lock and closes after releasing it. close() takes the same
// non-recursive mutex and erases from the map being walked, and its ABORT looks the transport up
// again through output().
void SctpTransport::abortAll()
{
    std::vector<std::shared_ptr<SctpTransport>> open;
    {
        std::lock_guard lock(gRegistryMutex);
        for (const auto& [id, weak] : gRegistry)
            if (std::shared_ptr<SctpTransport> transport = weak.lock())
                open.push_back(std::move(transport));
    }
    for (const std::shared_ptr<SctpTransport>& transport : open)
        transport->close();
}

std::shared_ptr<SctpTransport> SctpTransport::create(const SctpSettings& settings, Events events)
{
    std::shared_ptr<SctpTransport> transport(new SctpTransport(settings, std::move(events)));
    {
        std::lock_guard lock(gRegistryMutex);
        // The number has to be assigned and registered before open(), which uses it as the
        // socket's address; output() finds the transport by it.
        transport->id_ = gNextId++;
        gRegistry[transport->id_] = transport;
    }
    startLibrary(&SctpTransport::output);
    try {
        transport->open();
    } catch (...) {
        // Removes the registry entry and any socket that open() had already made, then lets the
        // caller see the original exception.
        transport->close();
        throw;
    }
    // Started only after a successful open; with another transport alive the ticker is already
    // running and this does nothing.
    startTicker();
    return transport;
}

SctpTransport::SctpTransport(const SctpSettings& settings, Events events)
    : settings_(settings), events_(std::move(events)), reassembly_(settings.maxMessageSize)
{
}

// After close() there is no socket and nothing to do. Otherwise the cleanup is posted with copies
// of the socket and the number, since `this` is gone by the time it runs. The registry entry stays
// until then, which makes shutdownLibrary() refuse while the socket is open.
SctpTransport::~SctpTransport()
{
    if (!socket_)
        return;
    // Dropped unclosed: usrsctp is the loop's.
    struct socket* socket = socket_;
    const uintptr_t id = id_;
    Loop::get()->post([socket, id] {
        usrsctp_set_upcall(socket, nullptr, nullptr);
        usrsctp_close(socket);
        usrsctp_deregister_address(reinterpret_cast<void*>(id));
        std::lock_guard lock(gRegistryMutex);
        gRegistry.erase(id);
    });
}

void SctpTransport::open()
{
    void* address = reinterpret_cast<void*>(id_);
    usrsctp_register_address(address);
    socket_ = usrsctp_socket(AF_CONN, SOCK_STREAM, IPPROTO_SCTP, nullptr, nullptr, 0, nullptr);
    if (!socket_)
        throw std::runtime_error(std::string("SCTP socket refused: ") + std::strerror(errno));
    usrsctp_set_non_blocking(socket_, 1);
    // The upcall gets the number as its argument, never a pointer to this object.
    usrsctp_set_upcall(socket_, &SctpTransport::upcall, address);

    // Closing aborts: the connection goes with it, nothing is left to linger.
    const linger abort{1, 0};
    sctp_assoc_value reset{};
    reset.assoc_id = SCTP_ALL_ASSOC;
    // Allows outgoing stream resets, which flush() requests for resetStream().
    reset.assoc_value = SCTP_ENABLE_RESET_STREAM_REQ;
    sctp_initmsg init{};
    init.sinit_num_ostreams = kMaxStreams;
    init.sinit_max_instreams = kMaxStreams;
    sctp_paddrparams path{};
    path.spp_flags = SPP_PMTUD_DISABLE;
    // Leaves room for the DTLS overhead: an mtu of 1400 gives 1300. At 300 or below the
    // subtraction would leave too little or wrap, so 1100 is used. Path MTU discovery is off, so
    // this value stands.
    path.spp_pathmtu = static_cast<uint32_t>(settings_.mtu > kDtlsOverhead + 200 ? settings_.mtu - kDtlsOverhead : 1100);
    const int on = 1;
    const uint32_t partialPoint = kPartialDeliveryPoint;
    const int buffer = static_cast<int>(kSocketBuffer);
    // The chain stops at the first refusal, which leaves errno describing that option for the
    // exception below. SCTP_RECVRCVINFO is what gives readAll() the stream and ppid of each piece.
    bool ok = option(socket_, SOL_SOCKET, SO_LINGER, abort) && option(socket_, IPPROTO_SCTP, SCTP_ENABLE_STREAM_RESET, reset) &&
              option(socket_, IPPROTO_SCTP, SCTP_RECVRCVINFO, on) && option(socket_, IPPROTO_SCTP, SCTP_NODELAY, on) &&
              option(socket_, IPPROTO_SCTP, SCTP_INITMSG, init) && option(socket_, IPPROTO_SCTP, SCTP_PEER_ADDR_PARAMS, path) &&
              option(socket_, IPPROTO_SCTP, SCTP_PARTIAL_DELIVERY_POINT, partialPoint) &&
              option(socket_, SOL_SOCKET, SO_SNDBUF, buffer) && option(socket_, SOL_SOCKET, SO_RCVBUF, buffer);
    // The sender-dry event is decoded as Other, but its arrival still triggers the upcall, and
    // process() ends with a flush.
    for (const uint16_t type : {SCTP_ASSOC_CHANGE, SCTP_SENDER_DRY_EVENT, SCTP_STREAM_RESET_EVENT}) {
        sctp_event event{};
        event.se_assoc_id = SCTP_ALL_ASSOC;
        event.se_type = type;
        event.se_on = 1;
        ok = ok && option(socket_, IPPROTO_SCTP, SCTP_EVENT, event);
    }
    if (!ok)
        throw std::runtime_error(std::string("SCTP socket options refused: ") + std::strerror(errno));
    sockaddr_conn local{};
    local.sconn_family = AF_CONN;
    local.sconn_port = htons(settings_.localPort);
    local.sconn_addr = address;
    if (usrsctp_bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        throw std::runtime_error(std::string("SCTP bind refused: ") + std::strerror(errno));
}

// The socket is non-blocking, so EINPROGRESS is the normal result and success shows up later as an
// Up event. An immediate refusal is reported through events_.closed, not thrown.
void SctpTransport::connect()
{
    if (!socket_ || ended_)
        return;
    sockaddr_conn remote{};
    remote.sconn_family = AF_CONN;
    remote.sconn_port = htons(settings_.remotePort);
    // The same number as the local address: usrsctp passes it to output() with each packet, which
    // is how the packet finds its way back to this transport.
    remote.sconn_addr = reinterpret_cast<void*>(id_);
    // Both ends connect: SCTP's INIT collision makes one association (RFC 8841).
    if (usrsctp_connect(socket_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)
        ended(std::string("SCTP connect refused: ") + std::strerror(errno));
}

void SctpTransport::receive(const uint8_t* data, size_t size)
{
    if (!socket_ || ended_ || size == 0)
        return;
    usrsctp_conninput(reinterpret_cast<void*>(id_), data, size, 0);
}

// Accepted before the association is up: the message waits in the queue and counts in buffered()
// until flush() takes it. After the end it is dropped silently.
void SctpTransport::send(Outgoing message)
{
    if (ended_)
        return;
    bufferedBytes_[message.stream] += message.data.size();
    queue_.push_back(std::move(message));
    if (connected_)
        flush();
}

size_t SctpTransport::buffered(uint16_t stream) const
{
    auto found = bufferedBytes_.find(stream);
    return found == bufferedBytes_.end() ? 0 : found->second;
}

// Queued like a message, so the reset goes out behind everything sent earlier on the stream. It
// carries no data and adds nothing to buffered().
void SctpTransport::resetStream(uint16_t stream)
{
    Outgoing reset;
    reset.reset = true;
    reset.stream = stream;
    send(std::move(reset));
}

// Can be called repeatedly, and after ended(), which leaves the socket and the registry entry for
// this function. It doesn't fire events_.closed; only ended() does.
void SctpTransport::close()
{
    ended_ = true;
    connected_ = false;
    queue_.clear();
    bufferedBytes_.clear();
    reassembly_.clear();
    if (socket_) {
        // The upcall is removed first so that closing can't post more work.
        usrsctp_set_upcall(socket_, nullptr, nullptr);
        usrsctp_close(socket_);  // the ABORT leaves through output()
        socket_ = nullptr;
        usrsctp_deregister_address(reinterpret_cast<void*>(id_));
    }
    std::lock_guard lock(gRegistryMutex);
    // Last on purpose: the ABORT sent during usrsctp_close() passes through lookUp(), which needs
    // the entry. The lock is taken only here because lookUp() takes it as well.
    gRegistry.erase(id_);
}

int SctpTransport::output(void* address, void* buffer, size_t length, uint8_t, uint8_t)
{
    auto self = lookUp(reinterpret_cast<uintptr_t>(address));
    if (self && self->events_.output)
        self->events_.output(static_cast<const uint8_t*>(buffer), length);
    return 0;
}

// usrsctp calls this deep inside its own calls: the work runs after them.
void SctpTransport::upcall(struct socket*, void* argument, int)
{
    auto self = lookUp(reinterpret_cast<uintptr_t>(argument));
    if (!self || self->processPosted_)
        return;
    // Folds a burst of upcalls into one posted run.
    self->processPosted_ = true;
    // Weak, so a posted run doesn't prolong the transport's life.
    std::weak_ptr<SctpTransport> weak = self;
    Loop::get()->post([weak] {
        if (auto transport = weak.lock()) {
            // Cleared before the work, so that an upcall raised during process() posts another run
            // instead of being lost.
            transport->processPosted_ = false;
            transport->process();
        }
    });
}

void SctpTransport::process()
{
    if (!socket_ || ended_)
        return;
    readAll();
    // Reading may have brought the Up event or made room to send, so the queue is tried after it.
    if (!ended_)
        flush();
}

void SctpTransport::readAll()
{
    binary buffer(kReadChunk);
    // Reads until the socket would block, since one posted run may stand for many upcalls. The
    // conditions are checked each time because a handler can close or end the transport in
    // between.
    while (socket_ && !ended_) {
        sctp_rcvinfo info{};
        socklen_t infoLength = sizeof info;
        unsigned int infoType = 0;
        int flags = 0;
        socklen_t fromLength = 0;
        const ssize_t got = usrsctp_recvv(socket_, buffer.data(), buffer.size(), nullptr, &fromLength, &info, &infoLength,
                                          &infoType, &flags);
        if (got < 0) {
            // Nothing to read, or no association yet: both are ordinary and just end the loop.
            if (errno != EWOULDBLOCK && errno != EAGAIN && errno != ENOTCONN)
                ended(std::string("SCTP receive failed: ") + std::strerror(errno));
            return;
        }
        if (got == 0) {
            ended("the peer shut the association down");
            return;
        }
        Piece piece;
        piece.bytes = reinterpret_cast<const uint8_t*>(buffer.data());
        piece.size = static_cast<size_t>(got);
        piece.notification = (flags & MSG_NOTIFICATION) != 0;
        piece.end = (flags & MSG_EOR) != 0;
        // The info struct is filled only when this type says so; otherwise the piece keeps no
        // stream and handlePiece() drops it.
        if (infoType == SCTP_RECVV_RCVINFO) {
            piece.stream = info.rcv_sid;
            // usrsctp carries the ppid untouched, so byte order is handled here and by the htonl
            // in flush().
            piece.ppid = ntohl(info.rcv_ppid);
        }
        handlePiece(piece);
    }
}

void SctpTransport::handlePiece(const Piece& piece)
{
    if (ended_)
        return;
    if (piece.notification) {
        if (const std::optional<binary> whole = reassembly_.addNotification(piece.bytes, piece.size, piece.end))
            handleNotification(
                readSctpNotification(reinterpret_cast<const uint8_t*>(whole->data()), whole->size(), kMaxStreams));
        return;
    }
    if (!piece.stream)
        return;  // no stream to give it to
    handleData(*piece.stream, piece.ppid, piece.bytes, piece.size, piece.end);
}

// Whole messages go up; pieces wait, and a message over the limit is
// dropped from its first piece past it to its end.
void SctpTransport::handleData(uint16_t stream, uint32_t ppid, const uint8_t* data, size_t size, bool end)
{
    bool overflowed = false;
    std::optional<SctpMessage> message = reassembly_.addData(stream, ppid, data, size, end, overflowed);
    if (overflowed) {
        ++oversized_;
        log(LogLevel::Warning, "Data channel message on stream " + std::to_string(stream) +
                                   " is larger than the " + std::to_string(settings_.maxMessageSize) +
                                   " bytes this side accepts: dropped");
    }
    if (message && events_.message)
        events_.message(message->stream, message->ppid, std::move(message->data));
}

void SctpTransport::handleNotification(const SctpEvent& event)
{
    switch (event.kind) {
    case SctpEvent::Kind::Up:
        // A restart arrives as Up as well; `connected` is reported just the first time.
        if (!connected_) {
            // Set before the event, so a send() made from the handler is flushed at once.
            connected_ = true;
            log(LogLevel::Info, "SCTP connected, " + std::to_string(event.inbound) + " streams in, " +
                                    std::to_string(event.outbound) + " out");
            if (events_.connected)
                events_.connected(event.inbound, event.outbound);
        }
        break;
    case SctpEvent::Kind::Lost:
        ended("the SCTP association was lost");
        break;
    case SctpEvent::Kind::ShutDown:
        ended("the peer shut the association down");
        break;
    case SctpEvent::Kind::CannotAssociate:
        ended("no SCTP association could be made");
        break;
    case SctpEvent::Kind::StreamsReset:
        for (const uint16_t stream : event.streams) {
            // The half-received message goes before the handler hears of the reset, so its bytes
            // can't run into the next message on a reused stream number.
            reassembly_.forget(stream);
            if (events_.streamReset)
                events_.streamReset(stream);
        }
        break;
    case SctpEvent::Kind::Other:
        break;
    }
}

void SctpTransport::flush()
{
    // Works strictly from the front, so an entry that must wait holds back all those behind it, on
    // other streams too. The conditions are tested again each round because the `sent` handler may
    // close the transport.
    while (socket_ && connected_ && !queue_.empty()) {
        Outgoing& next = queue_.front();
        if (next.reset) {
            // The request is the fixed struct followed by its stream list, here a single number,
            // so it is assembled as raw bytes.
            std::vector<uint8_t> request(sizeof(sctp_reset_streams) + sizeof(uint16_t));
            sctp_reset_streams reset{};
            reset.srs_assoc_id = SCTP_ALL_ASSOC;
            reset.srs_flags = SCTP_STREAM_RESET_OUTGOING;
            reset.srs_number_streams = 1;
            std::memcpy(request.data(), &reset, sizeof reset);
            std::memcpy(request.data() + sizeof reset, &next.stream, sizeof next.stream);
            if (usrsctp_setsockopt(socket_, IPPROTO_SCTP, SCTP_RESET_STREAMS, request.data(),
                                   static_cast<socklen_t>(request.size())) != 0) {
                if (errno == EAGAIN || errno == EALREADY || errno == EINPROGRESS || errno == EBUSY)
                    return;  // another reset is under way; retried on the next event
                log(LogLevel::Warning, "SCTP stream " + std::to_string(next.stream) + " reset refused: " + std::strerror(errno));
            }
            queue_.pop_front();
            continue;
        }
        sctp_sendv_spa spa{};
        spa.sendv_flags = SCTP_SEND_SNDINFO_VALID;
        spa.sendv_sndinfo.snd_sid = next.stream;
        spa.sendv_sndinfo.snd_ppid = htonl(next.ppid);
        spa.sendv_sndinfo.snd_flags = SCTP_EOR | (next.unordered ? SCTP_UNORDERED : 0);
        // A retransmit limit wins over a lifetime when both are set. The test is for presence, so
        // a limit of 0 still applies and means no retransmission.
        if (next.maxRetransmits) {
            spa.sendv_flags |= SCTP_SEND_PRINFO_VALID;
            spa.sendv_prinfo.pr_policy = SCTP_PR_SCTP_RTX;
            spa.sendv_prinfo.pr_value = *next.maxRetransmits;
        } else if (next.lifetime) {
            spa.sendv_flags |= SCTP_SEND_PRINFO_VALID;
            spa.sendv_prinfo.pr_policy = SCTP_PR_SCTP_TTL;
            spa.sendv_prinfo.pr_value = static_cast<uint32_t>(std::max<int64_t>(0, next.lifetime->count()));
        }
        const ssize_t sent = usrsctp_sendv(socket_, next.data.data(), next.data.size(), nullptr, 0, &spa, sizeof spa,
                                           SCTP_SENDV_SPA, 0);
        if (sent < 0) {
            if (errno == EWOULDBLOCK || errno == EAGAIN)
                return;  // the window is full: the write upcall brings us back
            log(LogLevel::Warning, "SCTP send on stream " + std::to_string(next.stream) + " failed: " + std::strerror(errno));
        }
        // Copied out because pop_front() destroys what `next` refers to.
        const uint16_t stream = next.stream;
        const size_t size = next.data.size();
        size_t& bytes = bufferedBytes_[stream];
        // Limited to what is counted, so the unsigned total can't wrap: 300 buffered less 120
        // leaves 180. A message refused for good is released in the same way and doesn't block the
        // queue.
        bytes -= std::min(bytes, size);
        queue_.pop_front();
        if (events_.sent)
            events_.sent(stream, size);
    }
}

// Only the first reason is reported. The flag is set before the event, so a handler that calls
// back into send() or connect() finds the transport already ended.
void SctpTransport::ended(const std::string& reason)
{
    if (ended_)
        return;
    ended_ = true;
    connected_ = false;
    queue_.clear();
    bufferedBytes_.clear();
    log(LogLevel::Info, "SCTP ended: " + reason);
    if (events_.closed)
        events_.closed(reason);
}

}  // namespace kvn::rtc::detail
