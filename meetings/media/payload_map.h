#pragma once
// What every receiver of the meeting media layer shares: which RTP payload
// types a stream carries (codec by type, retransmission types by the type
// they repeat), chosen from a received track's description, and the RTP
// header as the WebRTC layer's one reader reads it (RFC 3550).
#include "platform/rtc/description.h"
#include "platform/rtc/rtp_packets.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kvn::telemost {

struct PayloadMap {
    std::map<int, std::string> codecs;  // type -> "h264", "vp8", "vp9" or "opus"
    std::map<int, int> rtx;             // RTX type -> the type it retransmits

    bool operator==(const PayloadMap&) const = default;
};

// payloadType, marker, sequence, timestamp, ssrc, payload (inside the
// packet), payloadLength (padding excluded), headerLength (fixed header,
// CSRCs and header extension), then the extension's place.
using RtpInfo = rtc::RtpHeader;

// The payload types of `media` this layer can receive (video: VP8, VP9,
// H.264 in packetization mode 1 and their RTX types; audio: Opus), and
// `media` trimmed to them in the same pass: other types, transport-cc
// feedback, header extensions other than abs-send-time and the mid, the
// peer's simulcast and stream attributes and SSRCs go; the direction becomes
// receive-only, so the answer offers only what the receivers use.
PayloadMap choosePayloads(rtc::Description::Media& media, bool video);

// True when the packet reads as RTP: version 2, its CSRCs, extension and
// padding inside the packet. Never throws.
bool parseRtp(const uint8_t* data, size_t length, RtpInfo& out);

}  // namespace kvn::telemost
