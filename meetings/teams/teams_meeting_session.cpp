// The Teams client as the meeting service sees it. The link is the join
// information: the client takes its guest token itself, so the answer is
// the parsed link, given on the next turn of the event loop.
#include "meetings/teams/teams_meeting_session.h"

#include "meetings/common/client_session.h"
#include "meetings/common/meeting_setup.h"
#include "meetings/teams/teams_client.h"

#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

struct TeamsNames {
    static constexpr const char* notALink = "This is not a Teams meeting link";
    static constexpr auto setName = &Teams::displayName;
    static constexpr auto setVideoRate = &Teams::setSendLimits;
    static constexpr auto setHeights = &Teams::setWanted;
    // The return feed reaches the client's senders once the call's media
    // legs make them; until then the client drops what it is given.
    static constexpr auto pushVideo = &Teams::sendVideo;
    static constexpr auto pushAudio = &Teams::sendAudio;
    static constexpr auto stats = &Teams::statusJson;
    static constexpr auto direct = &Teams::direct;

    static std::vector<meeting::MeetingParticipant> roster(const Teams& teams)
    {
        std::vector<meeting::MeetingParticipant> out;
        for (const Teams::RosterEntry& p : teams.participants())
            out.push_back({.id = p.id,
                           .name = p.displayName,
                           .video = p.videoSending,
                           .muted = !p.unmuted,
                           .share = p.screenSharing,
                           .talking = p.dominant});
        return out;
    }
};

using TeamsMeetingSession = meeting::ClientSession<TeamsNames, Link>;

}  // namespace

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent)
{
    return meeting::makeClientSession<TeamsMeetingSession>(std::move(callbacks), parent);
}

Teams* clientOf(meeting::MeetingSession& session) { return meeting::clientIn<TeamsMeetingSession>(session); }

}  // namespace kvn::teams
