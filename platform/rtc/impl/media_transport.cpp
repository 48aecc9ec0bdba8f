/*
 * Chains one connection's ICE agent, DTLS session and SRTP sessions: datagrams from the agent pass
 * through receiveDatagram to DTLS or the SRTP demuxer, and the keys DTLS yields are what lets
 * send() work. ICE and DTLS finish in either order, so iceUp_ and dtlsUp_ are kept apart and
 * Connected is reported once both hold. Control calls post to the loop and look at closed_ again
 * there, while send() works from whatever session outbound_ holds. Failed and Closed are final:
 * update() drops any state that follows them.
 */
#include "platform/rtc/impl/media_transport.h"

#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

#include <cstring>

namespace kvn::rtc::detail {
namespace {

constexpr size_t kDefaultMtu = 1200;
// Bounds what a peer can make us hold before setRemote() has created the DTLS session.
constexpr size_t kMaxEarlyDtls = 8;
constexpr std::chrono::seconds kDtlsDeadline{30};

// One mutex for all transports. It guards the dtls_ pointer between its assignment on the loop and
// readers on other threads; loop code reads the pointer without it, being the only writer.
std::mutex gPeerMutex;

}  // namespace

std::shared_ptr<MediaTransport> MediaTransport::create(const Configuration& config, Events events)
{
    // The constructor is private, so make_shared cannot reach it. The agent is made only after the
    // shared_ptr exists, because its callbacks need a weak pointer to the transport; strong ones
    // would form a cycle, as the transport owns the agent.
    std::shared_ptr<MediaTransport> transport(new MediaTransport(config, std::move(events)));
    std::weak_ptr<MediaTransport> weak = transport;
    IceEvents ice;
    ice.localCandidate = [weak](Candidate candidate) {
        if (auto self = weak.lock(); self && self->events_.localCandidate)
            self->events_.localCandidate(std::move(candidate));
    };
    ice.gatheringDone = [weak] {
        if (auto self = weak.lock(); self && self->events_.gatheringDone)
            self->events_.gatheringDone();
    };
    ice.stateChanged = [weak](IceState state) {
        if (auto self = weak.lock())
            self->onIceState(state);
    };
    ice.data = [weak](const uint8_t* data, size_t size) {
        if (auto self = weak.lock())
            self->receiveDatagram(data, size);
    };
    transport->ice_ = IceTransport::make(config, std::move(ice));
    return transport;
}

MediaTransport::MediaTransport(const Configuration& config, Events events)
    : events_(std::move(events)), loop_(Loop::get()), mtu_(config.mtu.value_or(kDefaultMtu))
{
}

MediaTransport::~MediaTransport()
{
    // Dropped unclosed: the ICE agent closes on the loop (its own destructor).
    if (dtlsTimer_ || dtlsDeadline_) {
        // The ids and the loop are copied because the object is gone when the task runs. A timer
        // that fires before the task finds its weak pointer expired and does nothing.
        std::shared_ptr<Loop> loop = loop_;
        const unsigned timer = dtlsTimer_;
        const unsigned deadline = dtlsDeadline_;
        loop->post([loop, timer, deadline] {
            loop->cancel(timer);
            loop->cancel(deadline);
        });
    }
}

void MediaTransport::gather(bool controlling)
{
    auto self = shared_from_this();
    loop_->post([self, controlling] {
        if (!self->closed_)
            self->ice_->gather(controlling);
    });
}

void MediaTransport::setRemote(RemoteParameters remote)
{
    auto self = shared_from_this();
    loop_->post([self, remote = std::move(remote)]() mutable {
        // Only the first call counts: once dtls_ exists, later remote parameters are ignored.
        if (self->closed_ || self->dtls_)
            return;
        self->srtpRequired_ = remote.srtpRequired;
        DtlsTransport::Events events;
        std::weak_ptr<MediaTransport> weak = self;
        events.send = [weak](const uint8_t* data, size_t size) {
            if (auto transport = weak.lock())
                transport->ice_->send(data, size);
        };
        events.armTimer = [weak](std::chrono::milliseconds delay) {
            if (auto transport = weak.lock())
                transport->armDtlsTimer(delay);
        };
        events.connected = [weak](std::optional<DtlsTransport::Keys> keys) {
            if (auto transport = weak.lock())
                transport->onKeys(std::move(keys));
        };
        events.failed = [weak](const std::string& reason) {
            if (auto transport = weak.lock())
                transport->fail(reason);
        };
        events.applicationData = [weak](const uint8_t* data, size_t size) {
            if (auto transport = weak.lock(); transport && transport->events_.applicationData)
                transport->events_.applicationData(data, size);
        };
        events.closed = [weak] {
            if (auto transport = weak.lock())
                transport->update(State::Closed, "the peer closed DTLS");
        };
        try {
            // The session is built outside the lock, and only the pointer's move into dtls_ is
            // guarded. If the constructor throws, dtls_ stays empty and the connection fails.
            auto dtls = std::make_unique<DtlsTransport>(remote.dtlsRole, remote.fingerprints, self->mtu_, std::move(events));
            std::lock_guard lock(gPeerMutex);
            self->dtls_ = std::move(dtls);
        } catch (const std::exception& error) {
            self->fail(error.what());
            return;
        }
        // The agent learns the peer's credentials and candidates before any held DTLS record is
        // replayed, since replies to those records leave through the agent.
        self->ice_->setRemote(remote.credentials, remote.controlling);
        for (const Candidate& candidate : remote.candidates)
            self->ice_->addRemoteCandidate(candidate);
        if (remote.candidatesComplete)
            self->ice_->remoteGatheringDone();
        // Records the peer sent before we knew our role.
        std::vector<std::vector<uint8_t>> early = std::move(self->earlyDtls_);
        for (const auto& datagram : early)
            self->dtls_->receive(datagram.data(), datagram.size());
        // ICE may have come up before the remote parameters arrived; onIceState could not start
        // DTLS then, so it is done here.
        if (self->iceUp_)
            self->startDtls();
    });
}

void MediaTransport::addRemoteCandidate(Candidate candidate)
{
    auto self = shared_from_this();
    loop_->post([self, candidate = std::move(candidate)] {
        if (!self->closed_)
            self->ice_->addRemoteCandidate(candidate);
    });
}

void MediaTransport::remoteCandidatesDone()
{
    auto self = shared_from_this();
    loop_->post([self] {
        if (!self->closed_)
            self->ice_->remoteGatheringDone();
    });
}

void MediaTransport::close()
{
    // The exchange lets one caller through, so repeated or concurrent calls post a single
    // shutdown.
    if (closed_.exchange(true))
        return;
    // Cleared on the calling thread, so new send() calls are refused without waiting for the loop.
    outbound_.store(nullptr);
    auto self = shared_from_this();
    loop_->post([self] {
        // DTLS closes before the agent, so that whatever it writes on closing still has a path.
        // dtls_ itself is kept: peerFingerprint() and stats() may still read it.
        if (self->dtls_)
            self->dtls_->close();
        self->loop_->cancel(self->dtlsTimer_);
        self->loop_->cancel(self->dtlsDeadline_);
        self->dtlsTimer_ = self->dtlsDeadline_ = 0;
        self->ice_->close();
        self->inbound_.reset();
        // Set directly, not through update(): closing from this side raises no stateChanged event.
        self->state_ = State::Closed;
    });
}

void MediaTransport::onIceState(IceState state)
{
    if (closed_)
        return;
    switch (state) {
    case IceState::Checking:
        update(State::Connecting);
        break;
    case IceState::Connected:
    case IceState::Completed:
        // ICE can report Connected again after Disconnected, or go on to Completed; DTLS is
        // started for the first of these only. If ICE comes up first, dtlsUp_ is still false and
        // onKeys() reports Connected later.
        if (!iceUp_) {
            iceUp_ = true;
            if (dtls_)
                startDtls();
        }
        if (dtlsUp_)
            update(State::Connected);
        break;
    case IceState::Disconnected:
        // Losing the path before the connection was up is not reported; the handshake deadline
        // covers that phase.
        if (state_ == State::Connected)
            update(State::Disconnected);
        break;
    case IceState::Failed:
        fail("ICE failed");
        break;
    default:
        break;
    }
}

void MediaTransport::startDtls()
{
    // Reached from setRemote() and onIceState(), whichever completes the pair of conditions. The
    // state check keeps a second call, or a handshake already moved on by early records, from
    // starting again.
    if (!dtls_ || dtls_->state() != DtlsTransport::State::New)
        return;
    std::weak_ptr<MediaTransport> weak = weak_from_this();
    dtlsDeadline_ = loop_->schedule(kDtlsDeadline, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->dtlsDeadline_ = 0;
        if (!self->dtlsUp_)
            self->fail("DTLS handshake timed out");
    });
    dtls_->start();
}

void MediaTransport::onKeys(std::optional<DtlsTransport::Keys> keys)
{
    // No keys means DTLS finished without an SRTP profile. That is acceptable for a connection
    // with data channels alone.
    if (!keys && srtpRequired_) {
        fail("The peer negotiated no SRTP profile");
        return;
    }
    if (keys) {
        try {
            // Each direction has its own key: the peer's opens what arrives, ours protects what
            // leaves. Storing outbound_ makes the session visible to send() on other threads.
            inbound_ = std::make_unique<SrtpSession>(keys->profile, SrtpSession::Direction::Inbound, keys->remote.data(),
                                                     keys->remote.size());
            outbound_.store(std::make_shared<SrtpSession>(keys->profile, SrtpSession::Direction::Outbound,
                                                          keys->local.data(), keys->local.size()));
        } catch (const std::exception& error) {
            fail(error.what());
            return;
        }
    }
    dtlsUp_ = true;
    loop_->cancel(dtlsDeadline_);
    dtlsDeadline_ = 0;
    if (iceUp_)
        update(State::Connected);
}

void MediaTransport::armDtlsTimer(std::chrono::milliseconds delay)
{
    loop_->cancel(dtlsTimer_);
    dtlsTimer_ = 0;
    // A negative delay only cancels. Any other delay replaces the pending timer, so at most one is
    // armed.
    if (delay.count() < 0)
        return;
    std::weak_ptr<MediaTransport> weak = weak_from_this();
    dtlsTimer_ = loop_->schedule(delay, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Zeroed before handleTimeout(), which may arm the next timer through armTimer; zeroing
        // afterwards would lose the new id.
        self->dtlsTimer_ = 0;
        if (self->dtls_)
            self->dtls_->handleTimeout();
    });
}

void MediaTransport::receiveDatagram(const uint8_t* data, size_t size)
{
    if (closed_)
        return;
    // inbound_ is null until DTLS gives keys, and the demuxer is told so by the null pointer.
    Demuxed datagram = demuxDatagram(inbound_.get(), data, size, received_);
    if (datagram.kind == Demuxed::Kind::Dtls) {
        if (dtls_)
            dtls_->receive(data, size);
        else if (earlyDtls_.size() < kMaxEarlyDtls && size <= kMaxMediaDatagram)
            earlyDtls_.emplace_back(data, data + size);
    } else if (datagram.message && events_.incoming) {
        events_.incoming(std::move(datagram.message));
    }
}

bool MediaTransport::send(const Message& message)
{
    // This reference keeps the session alive for the whole packet even if close() or fail()
    // empties the slot meanwhile.
    std::shared_ptr<SrtpSession> outbound = outbound_.load();
    const size_t size = message.size();
    if (!outbound || closed_ || size < 8 || size > kMaxMediaDatagram)
        return false;
    const auto* source = reinterpret_cast<const uint8_t*>(message.data());
    // Protection works in place and lengthens the packet, so it runs on a copy with room for the
    // trailer. One buffer per thread spares an allocation per packet and needs no lock.
    thread_local std::vector<uint8_t> buffer;
    buffer.resize(size + SrtpSession::kMaxTrailer);
    std::memcpy(buffer.data(), source, size);
    size_t length = size;
    SrtpSession::Result result;
    if (message.type == Message::Control) {
        if (!validRtcpCompound(source, size))
            return false;
        result = outbound->protectRtcp(buffer.data(), length);
    } else if (message.type == Message::Binary) {
        RtpHeader header;
        if (!readRtpHeader(source, size, header))
            return false;
        result = outbound->protectRtp(buffer.data(), length);
    } else {
        return false;
    }
    if (result != SrtpSession::Result::Ok || !ice_->send(buffer.data(), length))
        return false;
    ++packetsOut_;
    // Counts the protected length, trailer included, and only for packets the agent accepted.
    bytesOut_ += length;
    return true;
}

bool MediaTransport::sendApplicationData(const uint8_t* data, size_t size)
{
    return dtls_ && dtls_->send(data, size);
}

std::string MediaTransport::peerFingerprint() const
{
    // dtls_ is made on the loop before any DTLS arrives and lives to the
    // transport's end; what it holds is behind its own lock.
    std::lock_guard lock(gPeerMutex);
    return dtls_ ? dtls_->peerFingerprint() : std::string();
}

TransportStats MediaTransport::stats() const
{
    TransportStats out;
    // The counters are read one after another, so the result is not a snapshot of a single
    // instant.
    out.packetsIn = received_.packetsIn;
    out.bytesIn = received_.bytesIn;
    out.packetsOut = packetsOut_;
    out.bytesOut = bytesOut_;
    out.authFailures = received_.authFailures;
    out.replays = received_.replays;
    out.malformed = received_.malformed;
    out.beforeKeys = received_.beforeKeys;
    out.unknown = received_.unknown;
    {
        std::lock_guard lock(gPeerMutex);
        out.dtlsRejected = dtls_ ? dtls_->rejected() : 0;
    }
    return out;
}

void MediaTransport::update(State state, const std::string& reason)
{
    if (state == state_ || state_ == State::Failed || state_ == State::Closed)
        return;
    state_ = state;
    if (events_.stateChanged)
        events_.stateChanged(state, reason);
}

void MediaTransport::fail(const std::string& reason)
{
    if (state_ == State::Failed || state_ == State::Closed)
        return;
    // Sending stops before the owner hears of the failure. The agent and DTLS stay in place until
    // close().
    outbound_.store(nullptr);
    log(LogLevel::Warning, "Connection failed: " + reason);
    update(State::Failed, reason);
}

}  // namespace kvn::rtc::detail
