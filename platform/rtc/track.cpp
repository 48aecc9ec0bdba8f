/*
 * Carries packets between the application, a chain of media handlers and the connection's packet
 * sink. Outgoing data is turned into a message, passes through the chain in transmit() and goes to
 * the sink; incoming messages enter at TrackAccess::receive(), pass through the chain and end in a
 * callback. The description, handler and callbacks are shared under the state's mutex, and are
 * copied out so that handlers and callbacks run without it. The open and closed flags are read
 * without that mutex, and nothing here clears closed once it is set.
 */
#include "platform/rtc/track.h"

#include "platform/rtc/impl/track_state.h"

#include <stdexcept>

namespace kvn::rtc {
namespace {

// The packet's bytes for onMessage, moved out when no one else holds it.
message_variant takeVariant(message_ptr& packet)
{
    // Moving empties the packet, which is allowed only while this is its sole holder; a handler
    // that kept a reference would otherwise lose its bytes. Text has to become a string, so it
    // takes the other way.
    if (packet->type != Message::String && packet.use_count() == 1)
        return binary(std::move(static_cast<binary&>(*packet)));
    return to_variant(*packet);
}

}  // namespace

using detail::TrackAccess;
using detail::TrackState;

Track::Track(std::shared_ptr<TrackState> state) : state_(std::move(state)) {}

Track::~Track() = default;

std::string Track::mid() const
{
    std::lock_guard lock(state_->mutex);
    return state_->description.mid();
}

Description::Direction Track::direction() const
{
    std::lock_guard lock(state_->mutex);
    return state_->description.direction();
}

Description::Media Track::description() const
{
    std::lock_guard lock(state_->mutex);
    return state_->description;
}

void Track::setDescription(Description::Media description)
{
    std::shared_ptr<MediaHandler> handler;
    {
        std::lock_guard lock(state_->mutex);
        // The mid names the section: it stays what the negotiation made it.
        description.setMid(state_->description.mid());
        state_->description = std::move(description);
        handler = state_->handler;
    }
    // The parameter has been moved from, so the stored description is read again. description()
    // locks the mutex itself, which is why this stands outside the block above.
    if (handler)
        handler->mediaChain(this->description());
    if (auto sink = state_->sink.lock())
        sink->trackChanged();
}

// Closed wins over open, so the track already counts as not open in the moment between the two
// writes in close().
bool Track::isOpen() const { return state_->open.load() && !state_->closed.load(); }

bool Track::isClosed() const { return state_->closed.load(); }

void Track::close()
{
    // The exchange lets just the first caller through, so onClosed runs at most once however many
    // threads close the track.
    if (state_->closed.exchange(true))
        return;
    state_->open = false;
    std::function<void()> closed;
    {
        std::lock_guard lock(state_->mutex);
        closed = state_->onClosed;
    }
    if (closed)
        closed();
    if (auto sink = state_->sink.lock())
        sink->trackChanged();
}

bool Track::send(message_variant data)
{
    if (auto* bytes = std::get_if<binary>(&data))
        return send(make_message(std::move(*bytes)));
    const std::string& text = std::get<std::string>(data);
    // The String type has to be given, since the bytes alone no longer show that this was text.
    return send(make_message(reinterpret_cast<const std::byte*>(text.data()), text.size(), Message::String));
}

bool Track::send(const std::byte* data, size_t size)
{
    return send(make_message(data, size));
}

bool Track::send(message_ptr message)
{
    // A closed track throws, while one not yet open returns false from transmit(). If the track
    // closes right after this check, the result is false too.
    if (state_->closed.load())
        throw std::runtime_error("Track is closed");
    return transmit(std::move(message));
}

bool Track::sendFrame(binary frame, FrameInfo info)
{
    auto message = make_message(std::move(frame));
    // The frame info travels on the message, where the elements of the chain can read it along
    // with the bytes.
    message->frameInfo = std::make_shared<FrameInfo>(info);
    return send(std::move(message));
}

bool Track::sendFrame(const std::byte* data, size_t size, FrameInfo info)
{
    auto message = make_message(data, size);
    message->frameInfo = std::make_shared<FrameInfo>(info);
    return send(std::move(message));
}

bool Track::transmit(message_ptr message)
{
    if (!isOpen())
        return false;
    std::shared_ptr<detail::PacketSink> sink = state_->sink.lock();
    if (!sink)
        return false;
    std::shared_ptr<MediaHandler> handler;
    {
        std::lock_guard lock(state_->mutex);
        handler = state_->handler;
    }
    // Held across the chain and the sending, so that packets made from two concurrent sends do not
    // mix on their way to the sink. Packets a handler sends through state_->direct do not take
    // this lock.
    std::lock_guard order(state_->sendMutex);
    if (!handler)
        return sink->sendPacket(message);
    message_vector batch{std::move(message)};
    handler->outgoingChain(batch, state_->direct);
    // The chain may turn one message into several or none, or leave null entries. One accepted
    // packet makes the result true, and an empty batch gives false. sendPacket() stands before the
    // || so that an earlier success does not skip the later packets.
    bool sent = false;
    for (const message_ptr& packet : batch)
        if (packet)
            sent = sink->sendPacket(packet) || sent;
    return sent;
}

void Track::onOpen(std::function<void()> callback)
{
    {
        std::lock_guard lock(state_->mutex);
        // Stored before isOpen() is read, so a track that opens in between does not go unnoticed.
        // It is copied, not moved, because it may be called below.
        state_->onOpen = callback;
    }
    // A track that is open already says so to its new listener.
    if (callback && isOpen())
        callback();
}

void Track::onClosed(std::function<void()> callback)
{
    std::lock_guard lock(state_->mutex);
    state_->onClosed = std::move(callback);
}

void Track::onMessage(std::function<void(message_variant data)> callback)
{
    std::lock_guard lock(state_->mutex);
    state_->onMessage = std::move(callback);
}

void Track::onMessage(std::function<void(binary data)> binaryCallback, std::function<void(std::string data)> stringCallback)
{
    onMessage(splitMessages(std::move(binaryCallback), std::move(stringCallback)));
}

void Track::onPacket(std::function<void(const message_ptr& packet)> callback)
{
    std::lock_guard lock(state_->mutex);
    state_->onPacket = std::move(callback);
}

void Track::resetCallbacks()
{
    // A delivery already under way works on its own copies, so an old callback can still run
    // shortly after this returns.
    std::lock_guard lock(state_->mutex);
    state_->onOpen = nullptr;
    state_->onClosed = nullptr;
    state_->onMessage = nullptr;
    state_->onPacket = nullptr;
}

void Track::setMediaHandler(std::shared_ptr<MediaHandler> handler)
{
    // Read before the lock is taken, as description() takes the same mutex. A null handler removes
    // the chain, and then no one is told.
    Description::Media description = this->description();
    {
        std::lock_guard lock(state_->mutex);
        state_->handler = handler;
    }
    if (handler)
        handler->mediaChain(description);
}

void Track::chainMediaHandler(std::shared_ptr<MediaHandler> handler)
{
    if (!handler)
        return;
    std::shared_ptr<MediaHandler> head = getMediaHandler();
    if (!head) {
        setMediaHandler(std::move(handler));
        return;
    }
    // The head stays in place and the new handler joins its chain. Only the new handler is given
    // the description here.
    head->addToChain(handler);
    handler->mediaChain(description());
}

std::shared_ptr<MediaHandler> Track::getMediaHandler()
{
    std::lock_guard lock(state_->mutex);
    return state_->handler;
}

bool Track::requestKeyframe()
{
    std::shared_ptr<MediaHandler> handler = getMediaHandler();
    // Holding the sink keeps it alive during the request, which the chain sends through
    // state_->direct and so straight to the sink.
    std::shared_ptr<detail::PacketSink> sink = state_->sink.lock();
    if (!handler || !sink || !isOpen())
        return false;
    return handler->requestKeyframeChain(state_->direct);
}

bool Track::requestBitrate(unsigned int bitrate)
{
    std::shared_ptr<MediaHandler> handler = getMediaHandler();
    std::shared_ptr<detail::PacketSink> sink = state_->sink.lock();
    if (!handler || !sink || !isOpen())
        return false;
    return handler->requestBitrateChain(bitrate, state_->direct);
}

size_t Track::maxMessageSize() const
{
    if (auto sink = state_->sink.lock())
        return sink->mtu();
    return 1200;
}

namespace detail {

std::shared_ptr<Track> TrackAccess::make(Description::Media description, std::weak_ptr<PacketSink> sink)
{
    auto state = std::make_shared<TrackState>(std::move(description));
    // The lambda copies the weak pointer, so it must be made before sink is moved into the state
    // below. Being weak, neither copy keeps the connection alive. Null packets, and those sent
    // after the sink is gone, are dropped silently.
    state->direct = [sink](message_ptr packet) {
        if (auto target = sink.lock(); target && packet)
            target->sendPacket(packet);
    };
    state->sink = std::move(sink);
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<Track>(new Track(std::move(state)));
}

void TrackAccess::receive(Track& track, message_ptr message)
{
    TrackState& state = *track.state_;
    // Only closed is checked: a message that arrives before the track opens is still delivered.
    if (state.closed.load())
        return;
    std::shared_ptr<MediaHandler> handler;
    std::function<void(message_variant)> callback;
    std::function<void(const message_ptr&)> packets;
    {
        std::lock_guard lock(state.mutex);
        handler = state.handler;
        // One callback at most is taken, and onPacket has precedence. With neither set the chain
        // still runs, so its handlers see the traffic.
        if (state.onPacket)
            packets = state.onPacket;
        else
            callback = state.onMessage;
    }
    const auto hand = [&](message_ptr& packet) {
        if (packets)
            packets(packet);
        else if (callback)
            callback(takeVariant(packet));
    };
    if (!handler) {
        hand(message);
        return;
    }
    message_vector batch{std::move(message)};
    handler->incomingChain(batch, state.direct);
    for (message_ptr& packet : batch)
        if (packet)
            hand(packet);
}

void TrackAccess::open(Track& track)
{
    TrackState& state = *track.state_;
    // The exchange lets a single caller go on to the callback, and a closed track cannot be opened
    // again.
    if (state.closed.load() || state.open.exchange(true))
        return;
    std::function<void()> opened;
    {
        std::lock_guard lock(state.mutex);
        opened = state.onOpen;
    }
    if (opened)
        opened();
}

void TrackAccess::closeFromConnection(Track& track)
{
    track.close();
}

}  // namespace detail
}  // namespace kvn::rtc
