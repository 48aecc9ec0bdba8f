// The Teams client as the meeting service sees it. The link is the join
// information: the client takes its guest token itself, so the answer is
// the parsed link, given on the next turn of the event loop.
#include "meetings/teams/teams_meeting_session.h"

#include "meetings/common/meeting_setup.h"
#include "meetings/teams/teams_client.h"

#include <QMetaObject>
#include <QPointer>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

class TeamsMeetingSession : public meeting::MeetingSession {
public:
    TeamsMeetingSession(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock)
        : teams_(new Teams(convert(std::move(callbacks)), parent, std::move(clock)))
    {
    }
    ~TeamsMeetingSession() override { delete teams_; }

    void requestWay(QNetworkAccessManager&, const meeting::MeetingSetup& setup, QObject* context,
                    std::function<void(const meeting::Way&)> done) override
    {
        meeting::Way way;
        Link link;
        if (Teams::parseLink(QString::fromStdString(setup.link), link))
            way.info = link;
        else
            way.error = QStringLiteral("This is not a Teams meeting link");
        QMetaObject::invokeMethod(
            context, [way, done = std::move(done)] { done(way); }, Qt::QueuedConnection);
    }
    void join(const meeting::Way& way, const std::string& name, bool video, bool audio) override
    {
        if (const Link* link = std::any_cast<Link>(&way.info))
            teams_->join(*link, name, video, audio);
    }
    void leave() override { teams_->leave(); }
    void setName(const std::string& name) override { teams_->displayName = name; }
    void setVideoRate(int kbps, int fps) override { teams_->setSendLimits(kbps, fps); }
    void setSending(bool video, bool audio) override { teams_->setSending(video, audio); }
    void setWantedViews(const meeting::WantedViews& wanted) override
    {
        std::map<std::string, int> heights;
        for (const auto& [key, size] : wanted)
            heights[key] = size.height;
        teams_->setWanted(heights);
    }
    // The return feed reaches the client's senders once the call's media
    // legs make them; until then the client drops what it is given.
    void pushReturnVideo(const telemost::Nv12Picture& picture) override { teams_->sendVideo(picture); }
    void pushReturnAudio(const float* samples, size_t frames) override { teams_->sendAudio(samples, frames); }
    Json mediaStats() const override { return teams_->statusJson(); }
    void setDirect(bool direct) override { teams_->direct = direct; }
    bool direct() const override { return teams_->direct; }
    bool hasBindAddress() const override { return !teams_->bindAddress.empty(); }
    std::vector<meeting::MeetingParticipant> roster() const override
    {
        std::vector<meeting::MeetingParticipant> out;
        for (const Teams::RosterEntry& p : teams_->participants())
            out.push_back({.id = p.id,
                           .name = p.displayName,
                           .video = p.videoSending,
                           .muted = !p.unmuted,
                           .share = p.screenSharing,
                           .talking = p.dominant});
        return out;
    }

    Teams* teams_;  // a child of the service, deleted with this

private:
    static Teams::Callbacks convert(Callbacks in)
    {
        Teams::Callbacks out;
        out.onState = std::move(in.onState);
        out.onParticipants = std::move(in.onChanged);
        out.onVideo = std::move(in.onVideo);
        out.onAudio = std::move(in.onMix);  // the client's sound is the meeting's mix
        return out;
    }
};

}  // namespace

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent,
                                                            std::shared_ptr<telemost::MediaClock> clock)
{
    return std::make_unique<TeamsMeetingSession>(std::move(callbacks), parent, std::move(clock));
}

Teams* clientOf(meeting::MeetingSession& session)
{
    auto* teams = dynamic_cast<TeamsMeetingSession*>(&session);
    return teams ? teams->teams_ : nullptr;
}

}  // namespace kvn::teams
