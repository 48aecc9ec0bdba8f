#pragma once
// Streams a connection carries beyond what its tracks name: a service whose
// streams come and go while it runs (a bridge's participants, a call's
// reassigned slots) says where each SSRC's RTP goes. The connection's one
// router asks the routes about every RTP packet before any track, with the
// header the transport read; what they take goes no further. A service adds
// its table, not a second router.
//
// Threads: both calls on the layer's thread, one packet at a time.
#include "platform/rtc/message.h"
#include "platform/rtc/rtp_packets.h"

#include <cstdint>

namespace kvn::rtc {

class RtpRoutes {
public:
    virtual ~RtpRoutes() = default;
    // One RTP packet of SSRC `ssrc`; true when the routes took it.
    virtual bool take(uint32_t ssrc, const message_ptr& packet, const RtpHeader& header) = 0;
    // After every incoming packet (RTCP too) once the router is done with it.
    virtual void routed() {}
};

}  // namespace kvn::rtc
