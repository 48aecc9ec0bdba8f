#pragma once
// The service's own SDP dialect beside the standard form, both read by the
// WebRTC layer's one reader (rtc::Description): the sections as the client
// reads them, the translation of a service description into a standard
// one (a transform of the description), the writing of a local
// description in the dialect, the mid rename, the candidate filter and
// the codec choice. Pure; any thread. Process-wide: one random CNAME and
// the KVN_TEAMS_PROXY port, each made once.
#include "meetings/media/payload_map.h"
#include "platform/rtc/candidate.h"
#include "platform/rtc/description.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kvn::teams {

// One m= section as the client reads it.
struct SdpSection {
    std::string media;
    bool rejected = false;  // the m= line's port is 0
    std::string mid, label, direction, setup, iceUfrag, icePwd, fingerprint;
    std::string bandwidth;  // "b=AS:<kbit/s>"
    std::int32_t sourceStreamId = 0;
    std::uint32_t ssrc = 0;
    std::uint32_t rtxSsrc = 0;
    std::uint32_t ssrcRangeEnd = 0;
    std::map<int, std::string> rtpmap;
    std::map<int, std::string> fmtp;
    std::vector<int> payloadTypes;        // m= line order
    std::vector<std::string> feedback;    // "<type> <feedback>", wildcards given to every type
    std::vector<std::string> extensions;  // "<id>[/<direction>] <uri>[ <attributes>]"
    std::vector<std::string> candidates;  // starting with "candidate:"
    std::optional<rtc::Description::Media> rtp;  // the section itself, unless it is a data section

    // The type an RTX payload type repairs; -1 when none.
    int aptOf(int payloadType) const;
};

std::vector<SdpSection> sectionsOf(const rtc::Description& description);
// The sections of a description's text; std::invalid_argument with the
// reader's reason when it is no description.
std::vector<SdpSection> parseSdp(const std::string& text);
// The lower-case codec name of a payload type; empty without an rtpmap.
std::string codecName(const SdpSection& section, int payloadType);
// Opus (the first alone for audio), H.264 in packetization mode 1, audio's
// comfort codecs, the RTX of those.
std::vector<int> choosePayloadTypes(const SdpSection& section);
telemost::PayloadMap payloadMapOf(const SdpSection& section);
// A candidate cut to what the WebRTC layer needs (its first 8 fields, raddr
// and rport); none when it is not an IPv4 UDP candidate of component 1.
std::optional<rtc::Candidate> usableCandidate(const rtc::Candidate& candidate);
// The same of a candidate's text (after "a="); empty when it is unusable.
std::string filterCandidate(const std::string& candidate);

// The service's description as a standard remote description.
rtc::Description fromTeams(const rtc::Description& service);
std::string fromTeamsSdp(const std::string& blob);
// A local description in the service's dialect: a section sends (msid,
// sendrecv) when its mid is in `sendingMids` or has a send SSRC, else it
// receives only; H.264 keeps the local description's own parameters (an
// answer's are those the service offered) with the service's receive
// limits; the dummy candidate goes on the first section not rejected.
std::string toTeams(const rtc::Description& local, const std::map<std::string, std::string>& labelByMid,
                    const std::set<std::string>& sendingMids, const std::map<std::string, std::uint32_t>& sendSsrcByMid);
std::string toTeamsSdp(const std::string& local, const std::map<std::string, std::string>& labelByMid,
                       const std::set<std::string>& sendingMids,
                       const std::map<std::string, std::uint32_t>& sendSsrcByMid);
// The description's `oldMid` named `newMid` (its section and the BUNDLE).
void renameMid(rtc::Description& description, const std::string& oldMid, const std::string& newMid);

}  // namespace kvn::teams
