/*
 * Runs a connection's data channels over one SCTP association, from the DCEP handshake to sending,
 * receiving and closing. Public calls such as add, send and close check and record what they can
 * at once, then post the rest to the loop, where the association's events are handled too. A
 * channel begins in waiting_, moves to streams_ once it takes a stream, and leaves when the peer
 * resets that stream or the association ends. mutex_ guards those tables and the peer's settings,
 * while each channel's own mutex guards its listeners. setPeer has to come before start, because
 * the remote port is read only then.
 */
#include "platform/rtc/impl/data_channels.h"

#include "platform/rtc/impl/dcep.h"
#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"

#include <algorithm>
#include <stdexcept>

namespace kvn::rtc::detail {
namespace {

// Turns the peer's OPEN into local settings; the parameter counts only for the two partially
// reliable types and is otherwise ignored.
Reliability reliabilityOf(const DcepOpen& open)
{
    Reliability reliability;
    reliability.unordered = open.unordered;
    if (open.type == ChannelType::PartialReliableRexmit)
        reliability.maxRetransmits = open.reliabilityParameter;
    else if (open.type == ChannelType::PartialReliableTimed)
        reliability.maxPacketLifeTime = std::chrono::milliseconds(open.reliabilityParameter);
    return reliability;
}

// The reverse of reliabilityOf, for the OPEN this side sends.
DcepOpen openOf(const ChannelState& state)
{
    DcepOpen open;
    open.unordered = state.reliability.unordered;
    // What counts is whether the limit is set, not its value: 0 retransmissions is a real limit
    // and is sent as such.
    if (state.reliability.maxRetransmits) {
        open.type = ChannelType::PartialReliableRexmit;
        open.reliabilityParameter = *state.reliability.maxRetransmits;
    } else if (state.reliability.maxPacketLifeTime) {
        open.type = ChannelType::PartialReliableTimed;
        // A negative lifetime would turn into a huge unsigned number, so it is raised to 0.
        open.reliabilityParameter = static_cast<uint32_t>(std::max<int64_t>(0, state.reliability.maxPacketLifeTime->count()));
    }
    open.label = state.label;
    open.protocol = state.protocol;
    return open;
}

template <typename Callback>
Callback callbackOf(ChannelState& state, Callback ChannelState::*member)
{
    // The listener is copied under the lock and called by the caller after release, so it may
    // itself set listeners on the same channel.
    std::lock_guard lock(state.mutex);
    return state.*member;
}

// The channel opens, and says so once: a listener set at the same moment
// hears it either here or from onOpen itself (both read `open` under the lock).
void markOpen(ChannelState& state)
{
    std::function<void()> opened;
    {
        std::lock_guard lock(state.mutex);
        // A closed channel must not open again, and exchange lets only the first of several calls
        // go on to the listener.
        if (state.closed.load() || state.open.exchange(true))
            return;
        opened = state.onOpen;
    }
    if (opened)
        opened();
}

}  // namespace

std::shared_ptr<DataChannels> DataChannels::create(size_t localMaxMessageSize, Incoming incoming)
{
    // post relies on weak_from_this, which works only for an object held by a shared_ptr; hence a
    // factory.
    return std::shared_ptr<DataChannels>(new DataChannels(localMaxMessageSize, std::move(incoming)));
}

// A size of 0 stands for the default, and a larger wish is cut to kMaxSendSize.
DataChannels::DataChannels(size_t localMaxMessageSize, Incoming incoming)
    : localMax_(std::min(localMaxMessageSize ? localMaxMessageSize : kDefaultMaxMessageSize, kMaxSendSize)),
      incoming_(std::move(incoming))
{
}

// The task holds only a weak reference: work still queued when the last owner lets go is dropped
// and does not keep the object alive.
void DataChannels::post(std::function<void(DataChannels&)> task)
{
    std::weak_ptr<DataChannels> weak = weak_from_this();
    Loop::get()->post([weak, task = std::move(task)] {
        if (auto self = weak.lock())
            task(*self);
    });
}

// Checks the request and queues the channel before returning, so errors reach the caller as
// exceptions. The channel is not open yet: that waits for announce, and for channels not
// negotiated also for the peer.
std::shared_ptr<DataChannel> DataChannels::add(std::string label, DataChannelInit init)
{
    if (label.size() > 0xffff || init.protocol.size() > 0xffff)
        throw std::invalid_argument("A data channel's label and protocol are at most 65535 bytes");
    if (init.reliability.maxRetransmits && init.reliability.maxPacketLifeTime)
        throw std::invalid_argument("A data channel gives up after retransmissions or after a time, not both");
    // A negotiated channel sends no OPEN that would tell the peer its stream, so both sides must
    // know the id beforehand.
    if (init.negotiated && !init.id)
        throw std::invalid_argument("A negotiated data channel needs its stream id");
    if (init.id && *init.id >= SctpTransport::kMaxStreams)
        throw std::invalid_argument("Data channel stream ids run from 0 to " + std::to_string(SctpTransport::kMaxStreams - 1));
    auto state = std::make_shared<ChannelState>(std::move(label), init);
    state->owner = weak_from_this();
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            throw std::logic_error("The connection's data channels have ended");
        if (init.id) {
            if (!negotiatedIds_.insert(*init.id).second || streams_.count(*init.id))
                throw std::invalid_argument("Stream " + std::to_string(*init.id) + " already carries a data channel");
            state->stream = *init.id;
        }
        state->peerMaxMessageSize = std::min(peer_.maxMessageSize, kMaxSendSize);
        wanted_ = true;
        waiting_.push_back(state);
    }
    // With the association already up, this task announces the channel; otherwise connected does
    // so later. If both get to it, announce finds it gone from waiting_ and stops.
    post([state](DataChannels& self) {
        if (self.sctp_ && self.sctp_->isConnected())
            self.announce(state);
    });
    return ChannelAccess::make(state);
}

bool DataChannels::wanted() const
{
    std::lock_guard lock(mutex_);
    return wanted_;
}

// A maximum of 0 means the peer sets no limit, so this side's own limit takes its place. Channels
// that already exist are updated as well, since send checks the copy in their state.
void DataChannels::setPeer(SctpPeer peer)
{
    if (peer.maxMessageSize == 0 || peer.maxMessageSize > kMaxSendSize)
        peer.maxMessageSize = kMaxSendSize;
    std::lock_guard lock(mutex_);
    peer_ = peer;
    for (const auto& state : waiting_)
        state->peerMaxMessageSize = peer.maxMessageSize;
    for (const auto& [stream, state] : streams_)
        state->peerMaxMessageSize = peer.maxMessageSize;
}

uint64_t DataChannels::oversizedReceived() const
{
    std::lock_guard lock(mutex_);
    // sctp_ is assigned under the same lock in startWith, so this may be called from another
    // thread; before the association exists the answer is 0.
    return sctp_ ? sctp_->oversized() : 0;
}

size_t DataChannels::count() const
{
    std::lock_guard lock(mutex_);
    // Includes channels closed on this side whose stream the peer has not reset yet.
    return streams_.size() + waiting_.size();
}

// Throws for a closed channel or a message that is too large, and returns false while the channel
// is not open yet. True means the message was queued, not that it was delivered.
bool DataChannels::send(const std::shared_ptr<ChannelState>& state, message_variant data)
{
    if (state->closed.load())
        throw std::runtime_error("The data channel is closed");
    const bool text = std::holds_alternative<std::string>(data);
    const size_t size = text ? std::get<std::string>(data).size() : std::get<binary>(data).size();
    const size_t limit = state->peerMaxMessageSize.load();
    // Checked before the open test, so an oversized message throws even on a channel still
    // opening.
    if (size > limit)
        throw std::invalid_argument("The message of " + std::to_string(size) + " bytes is larger than the " +
                                    std::to_string(limit) + " bytes the peer accepts");
    if (!state->open.load())
        return false;
    SctpTransport::Outgoing out;
    // Reading the stream is valid here because a channel gets its stream before it is marked open.
    out.stream = static_cast<uint16_t>(state->stream.load());
    if (text) {
        const std::string& value = std::get<std::string>(data);
        // The payload protocol id carries the fact that a message is empty, because the filler
        // byte added below would otherwise look like content.
        out.ppid = uint32_t(value.empty() ? Ppid::StringEmpty : Ppid::String);
        out.data.assign(reinterpret_cast<const std::byte*>(value.data()),
                        reinterpret_cast<const std::byte*>(value.data()) + value.size());
    } else {
        out.data = std::move(std::get<binary>(data));
        out.ppid = uint32_t(out.data.empty() ? Ppid::BinaryEmpty : Ppid::Binary);
    }
    if (out.data.empty())
        out.data.push_back(std::byte{0});  // an empty message is one byte (RFC 8831 section 6.6)
    out.unordered = state->reliability.unordered;
    out.maxRetransmits = state->reliability.maxRetransmits;
    out.lifetime = state->reliability.maxPacketLifeTime;
    // Counted on the calling thread, before the task runs, so the amount shows at once. It
    // includes the filler byte: an empty message adds 1.
    state->buffered += out.data.size();
    post([state, out = std::move(out)](DataChannels& self) mutable {
        // By the time the task runs the channel may have closed or its stream may belong to
        // another channel; the message is then dropped and its bytes are taken off again.
        if (state->closed.load() || !self.sctp_ || self.channelOn(out.stream) != state) {
            // The min keeps the unsigned count from wrapping below zero.
            state->buffered -= std::min(state->buffered.load(), out.data.size());
            return;
        }
        self.sctp_->send(std::move(out));
    });
    return true;
}

void DataChannels::close(const std::shared_ptr<ChannelState>& state)
{
    // Only the first close does anything; later ones return here.
    if (state->closed.exchange(true))
        return;
    // From here on send throws, though the loop has yet to do the rest.
    state->open = false;
    const int stream = state->stream.load();
    post([stream, state](DataChannels& self) {
        ChannelState* raw = state.get();
        std::shared_ptr<ChannelState> channel;
        {
            std::lock_guard lock(self.mutex_);
            // A channel still waiting has no stream in use, so there is nothing to reset: it is
            // taken off the list and its negotiated id is released.
            auto waiting = std::find_if(self.waiting_.begin(), self.waiting_.end(),
                                        [raw](const auto& s) { return s.get() == raw; });
            if (waiting != self.waiting_.end()) {
                channel = *waiting;
                self.waiting_.erase(waiting);
                if (channel->negotiated && stream >= 0)
                    self.negotiatedIds_.erase(static_cast<uint16_t>(stream));
            }
        }
        if (!channel && stream >= 0) {
            channel = self.channelOn(static_cast<uint16_t>(stream));
            // The stream may have passed to another channel in the meantime, which must not be
            // closed in its place.
            if (channel && channel.get() != raw)
                channel = nullptr;
            // The stream is the peer's to close back; it stays taken till then.
            if (channel && self.sctp_ && self.sctp_->isConnected() && !channel->resetSent) {
                // Remembered so that streamReset, when the peer resets its side, does not send a
                // second reset.
                channel->resetSent = true;
                self.sctp_->resetStream(static_cast<uint16_t>(stream));
            }
        }
        // The close listener hears of it now, without waiting for the peer's reset.
        if (channel)
            self.finish(channel);
    });
}

void DataChannels::start(uint16_t localPort, size_t mtu, bool dtlsClient, std::function<void(const uint8_t*, size_t)> output)
{
    startWith(&SctpTransport::create, localPort, mtu, dtlsClient, std::move(output));
}

// `make` builds the transport, so the set-up and event wiring are the same whichever maker is
// passed. sctp_ is read here and in the loop's tasks without the lock, so this belongs on the
// loop's thread.
void DataChannels::startWith(SctpMaker make, uint16_t localPort, size_t mtu, bool dtlsClient,
                             std::function<void(const uint8_t*, size_t)> output)
{
    // A second start is ignored: there is one association per object.
    if (sctp_)
        return;
    SctpSettings settings;
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return;
        settings.remotePort = peer_.port;
    }
    settings.localPort = localPort;
    settings.mtu = mtu;
    settings.maxMessageSize = localMax_;
    dtlsClient_ = dtlsClient;
    // The transport is owned by this object, so strong references in its events would form a cycle
    // that keeps both alive.
    std::weak_ptr<DataChannels> weak = weak_from_this();
    SctpTransport::Events events;
    events.output = std::move(output);
    events.connected = [weak](uint16_t inbound, uint16_t outbound) {
        if (auto self = weak.lock())
            self->connected(inbound, outbound);
    };
    events.closed = [weak](const std::string& reason) {
        if (auto self = weak.lock())
            self->associationEnded(reason);
    };
    events.message = [weak](uint16_t stream, uint32_t ppid, binary data) {
        if (auto self = weak.lock())
            self->message(stream, ppid, std::move(data));
    };
    events.streamReset = [weak](uint16_t stream) {
        if (auto self = weak.lock())
            self->streamReset(stream);
    };
    events.sent = [weak](uint16_t stream, size_t bytes) {
        // Bytes are taken off as the transport reports them sent; a report for a stream no longer
        // in the table is ignored.
        if (auto self = weak.lock())
            if (auto channel = self->channelOn(stream))
                channel->buffered -= std::min(channel->buffered.load(), bytes);
    };
    std::shared_ptr<SctpTransport> sctp;
    try {
        sctp = make(settings, std::move(events));
    } catch (const std::exception& error) {
        // A transport that cannot be made ends the channels like a lost association, so their
        // owners hear onClosed.
        log(LogLevel::Error, error.what());
        associationEnded(error.what());
        return;
    }
    {
        std::lock_guard lock(mutex_);
        sctp_ = sctp;
    }
    // Connecting comes after sctp_ is stored, so events it raises find the transport in place; the
    // lock is released by then because the handlers take it.
    sctp->connect();
}

void DataChannels::receive(const uint8_t* data, size_t size)
{
    if (sctp_)
        sctp_->receive(data, size);
}

void DataChannels::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return;
        // Set at once, so an add or start that follows is refused or ignored even before the
        // posted task has closed the channels.
        ended_ = true;
    }
    post([](DataChannels& self) { self.associationEnded("the connection closed"); });
}

void DataChannels::connected(uint16_t, uint16_t outbound)
{
    // announce and freeStream depend on this count, so it is set before any channel is announced.
    outboundStreams_ = std::min<uint16_t>(outbound, SctpTransport::kMaxStreams);
    std::vector<std::shared_ptr<ChannelState>> waiting;
    {
        std::lock_guard lock(mutex_);
        // A copy is walked because announce takes the lock itself and removes entries from
        // waiting_.
        waiting = waiting_;
    }
    for (const auto& state : waiting)
        announce(state);
}

// A channel of ours takes its stream: a negotiated one opens at once, the
// others send DCEP's OPEN and open with the ACK.
void DataChannels::announce(const std::shared_ptr<ChannelState>& state)
{
    if (state->closed.load())
        return;
    {
        std::lock_guard lock(mutex_);
        auto waiting = std::find(waiting_.begin(), waiting_.end(), state);
        if (waiting == waiting_.end())
            return;  // announced already
        waiting_.erase(waiting);
    }
    std::optional<uint16_t> stream;
    if (state->negotiated) {
        stream = static_cast<uint16_t>(state->stream.load());
        // Ids count from 0, so with 16 streams the last usable one is 15.
        if (*stream >= outboundStreams_) {
            fail(state, "Stream " + std::to_string(*stream) + " is beyond the association's " +
                            std::to_string(outboundStreams_) + " streams");
            return;
        }
    } else {
        stream = freeStream();
        if (!stream) {
            fail(state, "No SCTP stream is left for another data channel");
            return;
        }
        // Stored before OPEN goes out, so that close and send find the stream as soon as the
        // channel needs it.
        state->stream = *stream;
    }
    {
        std::lock_guard lock(mutex_);
        if (streams_.count(*stream)) {
            fail(state, "Stream " + std::to_string(*stream) + " already carries a data channel");
            return;
        }
        // The channel is in the table before OPEN is sent, so the peer's ACK finds it.
        streams_[*stream] = state;
    }
    if (!state->negotiated) {
        sendControl(*stream, writeDcepOpen(openOf(*state)));
        return;
    }
    markOpen(*state);
}

std::optional<uint16_t> DataChannels::freeStream() const
{
    // RFC 8832 section 6: the DTLS client takes even ids, the server odd ones.
    std::lock_guard lock(mutex_);
    // The wider counter cannot wrap at the end of the 16-bit range. Ids reserved for negotiated
    // channels are passed over even if those are not announced yet; a server with 4 streams and
    // stream 1 taken gets 3.
    for (uint32_t id = dtlsClient_ ? 0 : 1; id < outboundStreams_; id += 2)
        if (!streams_.count(static_cast<uint16_t>(id)) && !negotiatedIds_.count(static_cast<uint16_t>(id)))
            return static_cast<uint16_t>(id);
    return std::nullopt;
}

std::shared_ptr<ChannelState> DataChannels::channelOn(uint16_t stream) const
{
    std::lock_guard lock(mutex_);
    auto found = streams_.find(stream);
    return found == streams_.end() ? nullptr : found->second;
}

// DCEP messages leave the Outgoing's reliability fields at their defaults: the limits chosen for
// the channel apply to its data, not to its handshake.
void DataChannels::sendControl(uint16_t stream, binary data)
{
    if (!sctp_)
        return;
    SctpTransport::Outgoing out;
    out.stream = stream;
    out.ppid = uint32_t(Ppid::Dcep);
    out.data = std::move(data);
    sctp_->send(std::move(out));
}

// Sorts what arrives by its payload protocol id: DCEP goes to the handshake, the rest to the
// channel on that stream as text or binary.
void DataChannels::message(uint16_t stream, uint32_t ppid, binary data)
{
    if (ppid == uint32_t(Ppid::Dcep)) {
        dcep(stream, data);
        return;
    }
    std::shared_ptr<ChannelState> channel = channelOn(stream);
    if (!channel || channel->closed.load())
        return;  // closing, or never opened: nothing to give it to
    Message::Type type;
    switch (static_cast<Ppid>(ppid)) {
    case Ppid::String:
    case Ppid::StringPartial:
        type = Message::String;
        break;
    case Ppid::StringEmpty:
        type = Message::String;
        // The single filler byte that stands for an empty message is removed, so the listener gets
        // a length of 0.
        data.clear();
        break;
    case Ppid::Binary:
    case Ppid::BinaryPartial:
        type = Message::Binary;
        break;
    case Ppid::BinaryEmpty:
        type = Message::Binary;
        data.clear();
        break;
    default:
        // Only the first ten are logged, so a peer that keeps sending them cannot flood the log;
        // all are dropped.
        if (++unknownMessages_ <= 10)
            log(LogLevel::Warning, "Data channel message of unknown payload protocol " + std::to_string(ppid) + ": dropped");
        return;
    }
    // Data before the ACK is the peer's ACK (RFC 8832 section 6).
    markOpen(*channel);
    // Fetched after markOpen, so a message listener set from within onOpen gets this very message.
    auto callback = callbackOf(*channel, &ChannelState::onMessage);
    if (!callback)
        return;
    if (type == Message::String)
        callback(std::string(reinterpret_cast<const char*>(data.data()), data.size()));
    else
        callback(std::move(data));
}

void DataChannels::dcep(uint16_t stream, const binary& data)
{
    std::string reason;
    const auto message = readDcep(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &reason);
    if (!message) {
        log(LogLevel::Warning, "DCEP on stream " + std::to_string(stream) + " refused: " + reason);
        return;
    }
    // A message that is not an OPEN is taken as the ACK below.
    if (message->type == DcepType::Open) {
        peerOpened(stream, message->open);
        return;
    }
    std::shared_ptr<ChannelState> channel = channelOn(stream);
    // A negotiated channel expects no ACK, and a closed one must not open late.
    if (!channel || channel->negotiated || channel->closed.load())
        return;
    markOpen(*channel);
}

void DataChannels::peerOpened(uint16_t stream, const DcepOpen& open)
{
    // The peer may only open ids of its own parity. For a DTLS client even ids are ours, so an
    // OPEN on stream 4 is refused and one on stream 5 goes on.
    const bool ours = (stream % 2 == 0) == dtlsClient_;
    if (ours || channelOn(stream)) {
        log(LogLevel::Warning, "DCEP open on stream " + std::to_string(stream) + (ours ? ", one of ours" : ", in use") +
                                   ": refused");
        return;
    }
    DataChannelInit init;
    init.reliability = reliabilityOf(open);
    init.protocol = open.protocol;
    auto state = std::make_shared<ChannelState>(open.label, init);
    state->owner = weak_from_this();
    state->stream = stream;
    {
        std::lock_guard lock(mutex_);
        state->peerMaxMessageSize = peer_.maxMessageSize;
        streams_[stream] = state;
    }
    // The channel is entered in streams_ first, then acknowledged, so data the peer sends after
    // the ACK has a channel to go to.
    sendControl(stream, writeDcepAck());
    log(LogLevel::Info, "Data channel \"" + open.label + "\" opened by the peer on stream " + std::to_string(stream));
    // The new channel's owner sets its listeners first; then it opens.
    std::shared_ptr<DataChannel> channel = ChannelAccess::make(state);
    if (incoming_)
        incoming_(channel);
    // Until here send returns false, even from within incoming_; onOpen is the sign that sending
    // works.
    markOpen(*state);
}

// Handles both ends of a close: the peer closing first, and the peer answering a reset of ours.
// Either way the stream becomes free again.
void DataChannels::streamReset(uint16_t stream)
{
    std::shared_ptr<ChannelState> channel = channelOn(stream);
    if (!channel)
        return;
    // A stream is closed only when both directions are reset, so a close begun by the peer is
    // answered once.
    if (!channel->resetSent && sctp_) {
        channel->resetSent = true;
        sctp_->resetStream(stream);
    }
    channel->closed = true;
    channel->open = false;
    {
        std::lock_guard lock(mutex_);
        // Only now may freeStream hand out this id again; earlier, late data of the old channel
        // could reach a new one.
        streams_.erase(stream);
        if (channel->negotiated)
            negotiatedIds_.erase(stream);
    }
    finish(channel);
}

// The common end for a lost association, a failed start and shutdown. It may run more than once:
// the tables are emptied the first time, so later runs find no channel to finish.
void DataChannels::associationEnded(const std::string& reason)
{
    std::vector<std::shared_ptr<ChannelState>> all;
    std::shared_ptr<SctpTransport> sctp;
    {
        // The channels are moved out under the lock and finished after it is released, because
        // their listeners may call back into this object.
        std::lock_guard lock(mutex_);
        ended_ = true;
        for (const auto& [stream, state] : streams_)
            all.push_back(state);
        all.insert(all.end(), waiting_.begin(), waiting_.end());
        streams_.clear();
        waiting_.clear();
        negotiatedIds_.clear();
        sctp = sctp_;
    }
    if (sctp)
        sctp->close();
    if (!all.empty())
        log(LogLevel::Info, "Data channels closed: " + reason);
    for (const auto& state : all) {
        state->closed = true;
        state->open = false;
        finish(state);
    }
}

// Closing can arrive from close, streamReset, associationEnded or fail; closedFired makes onClosed
// run once whichever comes first, or if several do.
void DataChannels::finish(const std::shared_ptr<ChannelState>& state)
{
    state->closed = true;
    state->open = false;
    if (state->closedFired)
        return;
    state->closedFired = true;
    if (auto closed = callbackOf(*state, &ChannelState::onClosed))
        closed();
}

// For a channel that could not get its stream: onError runs with the reason first, then onClosed,
// so a listener that cleans up on close has already seen why.
void DataChannels::fail(const std::shared_ptr<ChannelState>& state, const std::string& error)
{
    log(LogLevel::Warning, "Data channel \"" + state->label + "\": " + error);
    if (auto callback = callbackOf(*state, &ChannelState::onError))
        callback(error);
    finish(state);
}

}  // namespace kvn::rtc::detail
