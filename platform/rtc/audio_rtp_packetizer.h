#pragma once
// Audio over RTP: each encoded frame (an Opus packet, RFC 7587) in one RTP
// packet, the marker on the stream's first. The clock rate is the
// template's unless the configuration says otherwise.
#include "platform/rtc/rtp_packetizer.h"

namespace kvn::rtc {

template <uint32_t DEFAULT_CLOCK_RATE>
class AudioRtpPacketizer final : public RtpPacketizer {
public:
    static constexpr uint32_t DefaultClockRate = DEFAULT_CLOCK_RATE;

    explicit AudioRtpPacketizer(std::shared_ptr<RtpPacketizationConfig> rtpConfig) : RtpPacketizer(std::move(rtpConfig))
    {
        if (this->rtpConfig->clockRate == 0)
            this->rtpConfig->clockRate = DefaultClockRate;
        markFrameEnds_ = false;
    }
};

using OpusRtpPacketizer = AudioRtpPacketizer<48000>;

}  // namespace kvn::rtc
