#pragma once
// What the Telemost media server's signalling messages say: each reader
// takes a message's payload (the value under its name) without trusting
// its types and gives the record the session acts on. Pure; any thread.
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvn::telemost {

// The service's rating word for "no rating"; descriptions carrying it
// leave the participant unrated.
inline constexpr const char* kUnratedScore = "NETWORK_QUALITY_SCORE_UNSP" "ECIFIED";

// One other participant, as its description says.
struct GoloomParticipant {
    std::string id;
    std::string name;
    bool sendAudio = false;
    bool sendVideo = false;
    bool sendSharing = false;
    std::string networkScore;  // empty for none
    bool operator==(const GoloomParticipant&) const = default;
};

// One video slot of the server's assignment (its place is its number).
struct GoloomSlot {
    std::string participantId;  // empty: a free slot
    std::string mid;            // the subscriber media line carrying it
    bool screenShare = false;
    bool operator==(const GoloomSlot&) const = default;
};

// "serverHello": the ICE servers (an array; null for none given) and the
// ping interval, 5 s unless given, held within 1 to 30 s.
struct ServerHello {
    JsonValue iceServers;
    int pingMs = 5000;
};
ServerHello readServerHello(const Json& payload);

// "error" and "serverError": the description, else the code, else the whole payload.
std::string serverErrorText(const Json& payload);

// An "ack" whose status is not "OK": its code and description; none for an OK.
std::optional<std::pair<std::string, std::string>> ackRefusal(const Json& ack);

// "subscriberSdpOffer": the SDP and the connection's sequence number (1 unless a 32-bit one is given).
struct SubscriberOffer {
    std::string sdp;
    int seq = 1;
};
SubscriberOffer readSubscriberOffer(const Json& payload);

// "webrtcIceCandidate": for the publisher connection or the subscriber one.
struct RemoteCandidate {
    bool publisher = false;
    std::string candidate;
    std::string mid;
};
RemoteCandidate readRemoteCandidate(const Json& payload);

// "updateDescription" and "upsertDescription": the participants described,
// but those without an id and this client itself (`selfId`). The service's
// no-rating word reads as no rating.
std::vector<GoloomParticipant> readDescriptions(const Json& payload, const std::string& selfId);
// "removeDescription": the ids that left.
std::vector<std::string> readRemovedIds(const Json& payload);
// "upsertParticipantsQualityReport": each participant id with its rating.
std::vector<std::pair<std::string, std::string>> readQualityReports(const Json& payload);

// "slotsConfig": the slots, or none when it answers a request older than
// `currentKey` (a key of 0 answers any).
std::optional<std::vector<GoloomSlot>> readSlotsConfig(const Json& payload, int currentKey);

}  // namespace kvn::telemost
