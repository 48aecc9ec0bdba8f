#pragma once
// The service's own SDP dialect beside the standard form the WebRTC layer
// reads and writes: a tolerant line parser, both translations, the mid
// rename, the candidate filter and the codec choice. Pure text functions;
// any thread. Process-wide: one random CNAME and the KVN_TEAMS_PROXY port,
// each made once.
#include "meetings/media/payload_map.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kvn::teams {

// One m= line and the attribute lines after it.
struct SdpSection {
    std::string media;
    bool rejected = false;  // the m= line's port is 0
    std::string mid, label, direction, setup, iceUfrag, icePwd, fingerprint;
    std::string bandwidth;  // the whole "b=AS:" line
    std::int32_t sourceStreamId = 0;
    std::uint32_t ssrc = 0;
    std::uint32_t rtxSsrc = 0;
    std::uint32_t ssrcRangeEnd = 0;
    std::map<int, std::string> rtpmap;
    std::map<int, std::string> fmtp;
    std::vector<int> payloadTypes;  // m= line order
    std::vector<std::string> feedback;    // "a=rtcp-fb:" without the prefix
    std::vector<std::string> extensions;  // "a=extmap:" without the prefix
    std::vector<std::string> candidates;  // starting with "candidate:"

    // The type an RTX payload type repairs; -1 when none.
    int aptOf(int payloadType) const;
};

std::vector<SdpSection> parseSdp(const std::string& text, std::vector<std::string>* sessionLines = nullptr);
// The lower-case codec name of a payload type; empty without an rtpmap.
std::string codecName(const SdpSection& section, int payloadType);
// Opus, H.264 in packetization mode 1, audio's comfort codecs, their RTX.
std::vector<int> choosePayloadTypes(const SdpSection& section);
telemost::PayloadMap payloadMapOf(const SdpSection& section);
// A candidate (text after "a=") cut to what the WebRTC layer needs; empty
// when it is not an IPv4 UDP candidate of component 1.
std::string filterCandidate(const std::string& candidate);

// The service's description as a standard remote description.
std::string fromTeamsSdp(const std::string& blob);
// A local description in the service's dialect: a section sends (msid,
// sendrecv) when its mid is in `sendingMids` or has a send SSRC, else it
// receives only; H.264 keeps the local description's own parameters (an
// answer's are those the service offered) with the service's receive
// limits; the dummy candidate goes on the first section not rejected.
std::string toTeamsSdp(const std::string& local, const std::map<std::string, std::string>& labelByMid,
                       const std::set<std::string>& sendingMids,
                       const std::map<std::string, std::uint32_t>& sendSsrcByMid);
std::string renameMid(const std::string& text, const std::string& oldMid, const std::string& newMid);

}  // namespace kvn::teams
