#pragma once
// A call leg: one peer connection to the service with its control channel,
// its demultiplexer and its tracks; and the call's media state beside the
// two legs (the main leg's slots, payload maps and extension ids). The
// client owns one CallMedia for its life; the legs inside are built and
// closed per call. GUI thread, except what MediaSlots guards.
#include "meetings/media/payload_map.h"
#include "meetings/teams/offer_plan.h"
#include "meetings/teams/teams_client.h"
#include "meetings/teams/teams_demux.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kvn::rtc {
class DataChannel;
class PeerConnection;
class Track;
}

namespace kvn::teams {

enum class LegRole { Lobby, Main };

struct Teams::Leg {
    explicit Leg(LegRole role) : role(role) {}
    const LegRole role;
    std::shared_ptr<rtc::PeerConnection> peer;
    std::shared_ptr<rtc::DataChannel> control;  // "main-channel"
    std::shared_ptr<Demux> demux;
    std::vector<std::shared_ptr<rtc::Track>> tracks;
    std::string answer;  // the main leg's answer in the service's dialect
    std::set<std::string> acceptedVideoMids;
    std::map<std::string, std::uint32_t> sendSsrcByMid;
    std::string sendingVideoMid;
    bool capabilitiesSent = false;
    std::int32_t dataStreamId = -2;
    bool controlReady = false;
    std::uint16_t controlSequence = 0;
};

struct CallMedia {
    Teams::Leg lobby{LegRole::Lobby};
    Teams::Leg main{LegRole::Main};
    MediaSlots slots;
    telemost::PayloadMap audioPayloads, videoPayloads;
    int midId = 0, ridId = 0, layersId = 0;
    std::uint64_t slotGeneration = 0;  // only grows
    std::int32_t subscriptionSequence = 0;
    std::uint64_t answerAttempt = 0;  // a main leg built on a probe's answer is the newest one
};

// The descriptions array of a media answer: each accepted video section of
// `answer` in its order, "sendrecv" with its label for the sending mid.
Json answerDescriptions(const std::string& answer, const std::set<std::string>& acceptedVideoMids,
                        const std::string& sendingVideoMid);

}  // namespace kvn::teams
