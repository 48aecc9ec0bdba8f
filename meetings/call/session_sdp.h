#pragma once
// What a call session does to descriptions: the codec it chooses in a
// peer's section, what it removes from it, and the candidates it adds to
// an answer for the address a guest reached the call server by. Pure
// functions over the WebRTC layer's descriptions; any thread.
#include "platform/rtc/description.h"

#include <string>
#include <vector>

namespace kvn::call {

// The H.264 payload type a section is best answered with (the WebRTC
// layer's bestH264): Constrained Baseline above Baseline above Main above
// the rest, packetization mode 1 above all; the earlier on a tie. -1 when
// none.
int pickH264(const rtc::Description::Media& media);
// The first Opus payload type; -1 when none.
int pickOpus(const rtc::Description::Media& media);
// Keeps only `payloadType`, without transport-cc; only the mid, audio
// level, abs-send-time and toffset extensions; no rid, simulcast, msid or
// ssrc-group attributes.
void pruneMedia(rtc::Description::Media& media, int payloadType);

// One server-reflexive candidate per address on `port` ("candidate:kvn<n> 1
// UDP 1694498815 <address> <port> typ srflx raddr 0.0.0.0 rport 0") in the
// first media section not rejected (port 0); an address already a
// candidate on that port is left out.
void addAddressCandidates(rtc::Description& answer, const std::vector<std::string>& addresses, int port);

inline constexpr const char* kOpusFormat = "minptime=10;useinbandfec=1;stereo=1;sprop-stereo=1";

}  // namespace kvn::call
