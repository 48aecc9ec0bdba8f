// The MTS Link client as the meeting service sees it. The link is the join
// information: the client does its REST calls itself, so the answer is the
// parsed link, given on the next turn of the event loop.
#include "meetings/mtslink/mtslink_meeting_session.h"

#include "meetings/common/client_session.h"
#include "meetings/common/meeting_setup.h"
#include "meetings/mtslink/mtslink_client.h"

#include <nlohmann/json.hpp>

namespace kvn::mtslink {

namespace {

struct MtsLinkNames {
    static std::vector<meeting::MeetingParticipant> roster(const MtsLink& client)
    {
        std::vector<meeting::MeetingParticipant> out;
        for (const MtsLink::Participant& p : client.participants)
            out.push_back({.id = p.id,
                           .name = p.name,
                           .video = p.video,
                           .muted = !p.audio,
                           .share = p.sharing,
                           .talking = p.speaking,
                           .network = {}});
        return out;
    }

    static constexpr auto setName = &MtsLink::displayName;
    static constexpr auto setVideoRate = &MtsLink::setVideoParams;
    static constexpr auto setHeights = &MtsLink::setTargets;
    static constexpr auto pushVideo = &MtsLink::pushVideo;
    static constexpr auto pushAudio = &MtsLink::pushAudio;
    static constexpr auto stats = &MtsLink::stats;
    static constexpr auto direct = &MtsLink::bypassVpn;
    static constexpr const char* notALink = "This is not an MTS Link meeting link";
};

using MtsLinkMeetingSession = meeting::ClientSession<MtsLinkNames, Link>;

}  // namespace

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent)
{
    return meeting::makeClientSession<MtsLinkMeetingSession>(std::move(callbacks), parent);
}

MtsLink* clientOf(meeting::MeetingSession& session) { return meeting::clientIn<MtsLinkMeetingSession>(session); }

}  // namespace kvn::mtslink
