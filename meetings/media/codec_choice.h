#pragma once
// Which of a section's payload types a side takes: the one choice every
// client makes of what a peer offers (the meetings' receivers, the Teams
// dialect's codecs, Jitsi's payload tables), each with its own values. In
// m-line order: the codecs it names (H.264 in the modes it takes), the
// first of them alone when it takes one; then the extra codecs; then each
// RTX type that repeats a kept codec. Pure; any thread.
#include "platform/rtc/description.h"

#include <string>
#include <vector>

namespace kvn::telemost {

struct CodecChoice {
    std::vector<std::string> codecs;  // lower-case names: "vp8", "vp9", "h264", "opus"
    bool firstOnly = false;           // one codec: the first offered
    std::vector<std::string> extras;  // kept beside them: "cn", "telephone-event", ...
    // Which H.264 it takes: packetization mode 1 (the non-interleaved mode
    // the depacketizer reads), also one without format parameters, or any.
    enum class H264 { ModeOne, ModeOneOrBare, Any } h264 = H264::ModeOne;
};

std::vector<int> chooseCodecs(const rtc::Description::Media& media, const CodecChoice& choice);
// The payload type's codec name in lower case; empty without an rtpmap.
std::string codecNameOf(const rtc::Description::Media& media, int payloadType);
// The type an RTX payload type repeats (the first number after "apt=" in
// its format parameters); -1 when none or past a payload type's 127.
int rtxAssociation(const rtc::Description::Media& media, int payloadType);

}  // namespace kvn::telemost
