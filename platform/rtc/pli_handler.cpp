/*
 * Scans incoming control messages for key frame requests, leaves the messages in place, and runs
 * the callback on the thread that called incoming().
 */
#include "platform/rtc/pli_handler.h"

#include "platform/rtc/rtcp_packets.h"

namespace kvn::rtc {

PliHandler::PliHandler(std::function<void()> onPli) : onPli_(std::move(onPli)) {}

void PliHandler::incoming(message_vector& messages, const message_callback&)
{
    for (const message_ptr& message : messages) {
        if (!message || message->type != Message::Control)
            continue;
        bool asked = false;
        forEachRtcp(reinterpret_cast<const uint8_t*>(message->data()), message->size(),
                            [&](const RtcpView& packet) { asked = asked || isKeyframeRequest(packet); });
        if (!asked)
            continue;
        // Counted first, so a callback that reads requests() finds its own request included.
        ++requests_;
        if (onPli_)
            onPli_();
    }
}

}  // namespace kvn::rtc
