/*
 * Links handlers into a singly linked chain and runs their hooks along it. Each element owns the
 * next through a shared pointer behind its own mutex, which is held just while that pointer is
 * read or replaced, so hooks run without a chain lock. Sending, descriptions and requests loop
 * forward; receiving recurses to the end and works back. Walks stop after kMaxChain elements, so a
 * loop made with setNext cannot hang them.
 */
#include "platform/rtc/media_handler.h"

#include <algorithm>
#include <stdexcept>

namespace kvn::rtc {
namespace {

// A chain longer than this is a cycle someone made by hand.
constexpr size_t kMaxChain = 64;

}  // namespace

MediaHandler::MediaHandler() = default;
MediaHandler::~MediaHandler() = default;

// The default hooks leave messages untouched and answer false to requests, so a subclass overrides
// just what it handles.
void MediaHandler::media(const Description::Media&) {}
void MediaHandler::incoming(message_vector&, const message_callback&) {}
void MediaHandler::outgoing(message_vector&, const message_callback&) {}
bool MediaHandler::requestKeyframe(const message_callback&) { return false; }
bool MediaHandler::requestBitrate(unsigned int, const message_callback&) { return false; }

std::shared_ptr<MediaHandler> MediaHandler::next()
{
    std::lock_guard lock(mutex_);
    return next_;
}

std::shared_ptr<const MediaHandler> MediaHandler::next() const
{
    std::lock_guard lock(mutex_);
    return next_;
}

std::shared_ptr<MediaHandler> MediaHandler::last()
{
    std::vector<std::shared_ptr<MediaHandler>> all = chain();
    return all.back();
}

void MediaHandler::setNext(std::shared_ptr<MediaHandler> handler)
{
    std::lock_guard lock(mutex_);
    next_ = std::move(handler);
}

void MediaHandler::addToChain(std::shared_ptr<MediaHandler> handler)
{
    if (!handler)
        return;
    std::vector<std::shared_ptr<MediaHandler>> all = chain();
    // A chain already at 64 elements is refused with the same exception, since no walk would reach
    // a 65th.
    if (std::find(all.begin(), all.end(), handler) != all.end() || all.size() >= kMaxChain)
        throw std::invalid_argument("The media handler is in the chain already");
    all.back()->setNext(std::move(handler));
}

std::vector<std::shared_ptr<MediaHandler>> MediaHandler::chain()
{
    // shared_from_this() needs the handler to be owned by a shared_ptr already; otherwise it
    // throws std::bad_weak_ptr.
    std::vector<std::shared_ptr<MediaHandler>> all{shared_from_this()};
    while (all.size() < kMaxChain) {
        std::shared_ptr<MediaHandler> following = all.back()->next();
        // An element seen before ends the list, so A, B and back to A gives {A, B}.
        if (!following || std::find(all.begin(), all.end(), following) != all.end())
            break;
        all.push_back(std::move(following));
    }
    return all;
}

void MediaHandler::mediaChain(const Description::Media& description)
{
    std::shared_ptr<MediaHandler> handler = shared_from_this();
    for (size_t i = 0; handler && i < kMaxChain; ++i, handler = handler->next())
        handler->media(description);
}

void MediaHandler::incomingChain(message_vector& messages, const message_callback& send)
{
    incomingFrom(messages, send, 0);
}

// Last to first without a list: the rest of the chain first, then this one.
void MediaHandler::incomingFrom(message_vector& messages, const message_callback& send, size_t depth)
{
    // Depth starts at 0, so the element at depth 63 no longer recurses and 64 run at most. The
    // local pointer keeps the following element alive during its call, even if setNext replaces it
    // meanwhile.
    if (depth + 1 < kMaxChain)
        if (std::shared_ptr<MediaHandler> following = next())
            following->incomingFrom(messages, send, depth + 1);
    incoming(messages, send);
}

void MediaHandler::outgoingChain(message_vector& messages, const message_callback& send)
{
    std::shared_ptr<MediaHandler> handler = shared_from_this();
    for (size_t i = 0; handler && i < kMaxChain; ++i, handler = handler->next())
        handler->outgoing(messages, send);
}

bool MediaHandler::requestKeyframeChain(const message_callback& send)
{
    bool sent = false;
    std::shared_ptr<MediaHandler> handler = shared_from_this();
    // The request stands left of ||, so the later elements are asked even after one has sent it.
    for (size_t i = 0; handler && i < kMaxChain; ++i, handler = handler->next())
        sent = handler->requestKeyframe(send) || sent;
    return sent;
}

bool MediaHandler::requestBitrateChain(unsigned int bitrate, const message_callback& send)
{
    bool sent = false;
    std::shared_ptr<MediaHandler> handler = shared_from_this();
    for (size_t i = 0; handler && i < kMaxChain; ++i, handler = handler->next())
        sent = handler->requestBitrate(bitrate, send) || sent;
    return sent;
}

}  // namespace kvn::rtc
