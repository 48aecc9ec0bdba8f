#pragma once
// Two connections of this process joined by data channels only: the
// offerer's channels are announced in its offer, the answerer collects
// what the peer opens and what arrives on each channel.
#include "connection_pair.h"

#include <map>
#include <string>
#include <variant>

namespace kvn::rtc::test {

// What one channel heard, in order.
struct Inbox {
    std::mutex mutex;
    std::vector<message_variant> messages;
    std::atomic<bool> opened{false};
    std::atomic<int> opens{0};
    std::atomic<bool> closed{false};
    std::string error;

    // With `echo`, every message also goes back on the channel it came by.
    void attach(const std::shared_ptr<DataChannel>& channel, bool echo = false)
    {
        channel->onOpen([this] {
            opened = true;
            ++opens;
        });
        channel->onClosed([this] { closed = true; });
        channel->onError([this](std::string text) {
            std::lock_guard lock(mutex);
            error = std::move(text);
        });
        std::weak_ptr<DataChannel> weak = channel;
        channel->onMessage([this, weak, echo](message_variant data) {
            if (auto self = weak.lock(); self && echo)
                self->send(data);
            std::lock_guard lock(mutex);
            messages.push_back(std::move(data));
        });
    }
    size_t size()
    {
        std::lock_guard lock(mutex);
        return messages.size();
    }
    message_variant at(size_t i)
    {
        std::lock_guard lock(mutex);
        return messages.at(i);
    }
};

struct ChannelPeer {
    explicit ChannelPeer(Configuration config, bool echo = false) : pc(std::make_unique<PeerConnection>(std::move(config)))
    {
        pc->onDataChannel([this, echo](std::shared_ptr<DataChannel> channel) {
            std::lock_guard lock(mutex);
            auto& inbox = inboxes[channel->label()];
            inbox = std::make_unique<Inbox>();
            inbox->attach(channel, echo);
            channels.push_back(std::move(channel));
        });
    }
    ~ChannelPeer()
    {
        {
            std::lock_guard lock(mutex);
            for (const auto& channel : channels)
                channel->resetCallbacks();
        }
        pc->resetCallbacks();
        pc->close();
        flushLoop();
    }

    std::shared_ptr<DataChannel> channel(const std::string& label)
    {
        std::lock_guard lock(mutex);
        for (const auto& c : channels)
            if (c->label() == label)
                return c;
        return nullptr;
    }
    Inbox* inbox(const std::string& label)
    {
        std::lock_guard lock(mutex);
        auto found = inboxes.find(label);
        return found == inboxes.end() ? nullptr : found->second.get();
    }
    size_t opened()
    {
        std::lock_guard lock(mutex);
        return channels.size();
    }
    std::string sdp() const { return pc->localDescription()->generateSdp(); }

    std::unique_ptr<PeerConnection> pc;
    std::mutex mutex;
    std::vector<std::shared_ptr<DataChannel>> channels;  // the peer's, as they opened
    std::map<std::string, std::unique_ptr<Inbox>> inboxes;
};

// Offer from a (its channels made before), answer from b; `edit` may
// change the answer before a reads it.
inline bool negotiateChannels(ChannelPeer& a, ChannelPeer& b, const std::function<void(std::string&)>& edit = nullptr)
{
    a.pc->setLocalDescription(Description::Type::Offer);
    if (!waitUntil([&] { return a.pc->gatheringState() == PeerConnection::GatheringState::Complete; }))
        return false;
    b.pc->setRemoteDescription(Description(a.sdp(), Description::Type::Offer));
    b.pc->setLocalDescription(Description::Type::Answer);
    if (!waitUntil([&] { return b.pc->gatheringState() == PeerConnection::GatheringState::Complete; }))
        return false;
    std::string answer = b.sdp();
    if (edit)
        edit(answer);
    a.pc->setRemoteDescription(Description(answer, Description::Type::Answer));
    return true;
}

inline std::string textOf(const message_variant& message)
{
    const std::string* text = std::get_if<std::string>(&message);
    return text ? *text : "<binary>";
}

}  // namespace kvn::rtc::test
