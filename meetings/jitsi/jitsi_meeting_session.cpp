// The Jitsi session object as the meeting service sees it: the link's
// resolution gives the join information.
#include "meetings/jitsi/jitsi_meeting_session.h"

#include "meetings/common/client_session.h"
#include "meetings/common/meeting_setup.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/link_resolution.h"

#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

struct JitsiNames {
    static constexpr auto setName = &Jitsi::setName;
    static constexpr auto setVideoRate = &Jitsi::setVideoRate;
    static constexpr auto setHeights = &Jitsi::setWantedViews;
    static constexpr auto pushVideo = &Jitsi::pushReturnVideo;
    static constexpr auto pushAudio = &Jitsi::pushReturnAudio;
    static constexpr auto stats = &Jitsi::mediaStats;
    static constexpr auto direct = &Jitsi::direct;

    static void requestWay(QNetworkAccessManager& network, const meeting::MeetingSetup& setup, QObject* context,
                           std::function<void(const meeting::Way&)> done)
    {
        resolveLink(network, QString::fromStdString(setup.link), QString::fromStdString(setup.name), context,
                    [done = std::move(done)](const JoinInfo& info, const QString& error) {
                        meeting::Way way;
                        way.info = info;
                        way.error = error;
                        done(way);
                    });
    }
    static std::vector<meeting::MeetingParticipant> roster(const Jitsi& jitsi)
    {
        std::vector<meeting::MeetingParticipant> out;
        for (const Participant& p : jitsi.participants())
            out.push_back(
                {.id = p.endpoint, .name = p.name, .video = p.video, .muted = !p.audio, .share = p.share, .talking = p.talking});
        return out;
    }
};

using JitsiMeetingSession = meeting::ClientSession<JitsiNames, JoinInfo>;

}  // namespace

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent)
{
    return meeting::makeClientSession<JitsiMeetingSession>(std::move(callbacks), parent);
}

}  // namespace kvn::jitsi
