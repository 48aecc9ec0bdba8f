#pragma once
// H.264 over RTP (RFC 6184, packetization mode 1): each NAL unit of an
// access unit in a packet of its own, or, when larger than the largest
// fragment, in FU-A fragments. The frame comes as Annex B (start codes)
// or with 4-byte lengths, as the separator says.
#include "platform/rtc/rtp_packetizer.h"

namespace kvn::rtc {

class H264RtpPacketizer final : public RtpPacketizer {
public:
    enum class Separator {
        Length,              // each NAL unit after its 4-byte big-endian length
        LongStartSequence,   // 00 00 00 01
        ShortStartSequence,  // 00 00 01
        StartSequence,       // either
    };
    // The largest RTP payload: 1280 bytes of IPv6 MTU less IPv6, UDP and SRTP.
    static constexpr size_t DefaultMaxFragmentSize = 1220;

    H264RtpPacketizer(Separator separator, std::shared_ptr<RtpPacketizationConfig> rtpConfig,
                      size_t maxFragmentSize = DefaultMaxFragmentSize);
    explicit H264RtpPacketizer(std::shared_ptr<RtpPacketizationConfig> rtpConfig,
                               size_t maxFragmentSize = DefaultMaxFragmentSize);

    // The NAL units of one frame, without their separators.
    static std::vector<binary> splitNalUnits(const binary& frame, Separator separator);

protected:
    std::vector<binary> fragment(binary data) override;

private:
    const Separator separator_;
    const size_t maxFragmentSize_;
};

}  // namespace kvn::rtc
