/*
 * Keeps the latest outgoing RTP packets and replays those that incoming NACKs name. outgoing()
 * fills kept_ and order_, incoming() looks packets up, and one mutex covers both paths. Neither
 * changes the message list; replays leave through send.
 */
#include "platform/rtc/rtcp_nack_responder.h"

#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

#include <set>

namespace kvn::rtc {

// A limit of zero becomes one, so the newest packet can be kept.
RtcpNackResponder::RtcpNackResponder(size_t maxSize) : maxSize_(std::max<size_t>(maxSize, 1)) {}

void RtcpNackResponder::outgoing(message_vector& messages, const message_callback&)
{
    std::lock_guard lock(mutex_);
    for (const message_ptr& message : messages) {
        if (!message || message->type != Message::Binary)
            continue;
        RtpHeader header;
        if (!readRtpHeader(reinterpret_cast<const uint8_t*>(message->data()), message->size(), header))
            continue;
        // A sequence number sent again replaces the packet but keeps its place in order_. Each key
        // stands there once, so both containers hold the same keys.
        auto [at, fresh] = kept_.insert_or_assign(header.sequence, Kept{header.ssrc, message});
        (void)at;
        if (fresh)
            order_.push_back(header.sequence);
        while (order_.size() > maxSize_) {
            kept_.erase(order_.front());
            order_.pop_front();
        }
    }
}

void RtcpNackResponder::incoming(message_vector& messages, const message_callback& send)
{
    // Packets are collected under the lock and sent after its release: a send that led back into
    // outgoing() on this thread would block on the mutex.
    std::vector<message_ptr> again;
    {
        std::lock_guard lock(mutex_);
        for (const message_ptr& message : messages) {
            if (!message || message->type != Message::Control)
                continue;
            // One answer per packet however often a compound names it.
            std::set<uint16_t> named;
            forEachRtcp(reinterpret_cast<const uint8_t*>(message->data()), message->size(),
                                [&](const RtcpView& packet) {
                                    uint32_t media = 0;
                                    std::vector<NackEntry> entries;
                                    if (!readNack(packet, media, entries))
                                        return;
                                    for (const NackEntry& entry : entries)
                                        for (const uint16_t sequence : nackedSequences(entry)) {
                                            if (!named.insert(sequence).second)
                                                continue;
                                            auto found = kept_.find(sequence);
                                            // The key is the sequence number alone, so a packet of
                                            // another SSRC may sit under it and must not go out as
                                            // the answer.
                                            if (found == kept_.end() || found->second.ssrc != media) {
                                                ++unknown_;
                                                continue;
                                            }
                                            again.push_back(found->second.packet);
                                        }
                                });
        }
    }
    for (const message_ptr& packet : again) {
        ++resent_;
        send(packet);
    }
}

}  // namespace kvn::rtc
