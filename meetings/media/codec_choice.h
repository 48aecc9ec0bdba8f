#pragma once
// Which of a section's payload types a side takes: the one choice every
// client makes of what a peer offers (the meetings' receivers, the Teams
// dialect's codecs). In m-line order: the codecs it names (H.264 only in
// packetization mode 1, the non-interleaved mode the depacketizer reads),
// the first of them alone when it takes one; then the extra codecs; then
// each RTX type that repeats a kept codec. Pure; any thread.
#include "platform/rtc/description.h"

#include <string>
#include <vector>

namespace kvn::telemost {

struct CodecChoice {
    std::vector<std::string> codecs;  // lower-case names: "vp8", "vp9", "h264", "opus"
    bool firstOnly = false;           // one codec: the first offered
    std::vector<std::string> extras;  // kept beside them: "cn", "telephone-event", ...
    bool bareH264 = false;            // H.264 without format parameters counts as mode 1
};

std::vector<int> chooseCodecs(const rtc::Description::Media& media, const CodecChoice& choice);
// The payload type's codec name in lower case; empty without an rtpmap.
std::string codecNameOf(const rtc::Description::Media& media, int payloadType);
// The type an RTX payload type repeats (its "apt"); -1 when none.
int rtxAssociation(const rtc::Description::Media& media, int payloadType);

}  // namespace kvn::telemost
