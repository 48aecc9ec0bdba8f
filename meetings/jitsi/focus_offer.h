#pragma once
// The focus's session-initiate as the session takes it: its contents read,
// the payload types our receivers decode of the audio and video ones, the
// transport-cc extension's id, the first Opus and VP8 types, the bridge's
// IPv4 address for the route probe, and whether the bridge's data section
// is offered. Pure; any thread.
#include "meetings/jitsi/jingle_sdp.h"
#include "meetings/media/payload_map.h"

#include <QString>
#include <optional>
#include <vector>

namespace kvn::jitsi {

struct FocusOffer {
    std::vector<Content> contents;
    telemost::PayloadMap audioPayloads;
    telemost::PayloadMap videoPayloads;
    int twcc = 0;   // 0: not offered
    int opus = -1;  // -1: not offered
    int vp8 = -1;
    QString bridgeAddress;  // the first video candidate's address with no ":"; empty for none
    bool data = false;
};

// None when the offer has no audio or no video content, or its audio no
// ICE user fragment: the offer is not understood. The last content of a
// name counts.
std::optional<FocusOffer> readFocusOffer(const Xml& jingle);

// The codecs our receivers decode (opus of the audio content; vp8, vp9 and
// h264 of the others; lower case) and the retransmission types of those,
// from one offered content.
telemost::PayloadMap payloadTable(const Content& content);

}  // namespace kvn::jitsi
