#pragma once
// What the connection's router does with a batch of incoming packets and a
// service's routes (platform/rtc/rtp_routes.h), for tests that drive the
// routes without a connection: each RTP message offered in turn (its header
// read as the transport reads it), the taken ones removed, routed() after
// every message.
#include "platform/rtc/rtp_packets.h"
#include "platform/rtc/rtp_routes.h"

#include <algorithm>

namespace kvn::test {

inline void routeBatch(rtc::RtpRoutes& routes, rtc::message_vector& batch)
{
    rtc::message_vector left;
    for (rtc::message_ptr& message : batch) {
        rtc::RtpHeader header;
        const bool taken = message && message->type == rtc::Message::Binary && rtc::readRtp(*message, header) &&
                           routes.take(header.ssrc, message, header);
        if (!taken)
            left.push_back(std::move(message));
        routes.routed();
    }
    batch = std::move(left);
}

}  // namespace kvn::test
