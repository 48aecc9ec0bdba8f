// The MTS Link client as the meeting service sees it. The link is the join
// information: the client does its REST calls itself, so the answer is the
// parsed link, given on the next turn of the event loop.
#include "meetings/mtslink/mtslink_meeting_session.h"

#include "meetings/common/meeting_setup.h"
#include "meetings/mtslink/mtslink_client.h"

#include <QMetaObject>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {

namespace {

class MtsLinkMeetingSession : public meeting::MeetingSession {
public:
    MtsLinkMeetingSession(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock)
        : client_(new MtsLink(convert(std::move(callbacks)), parent, std::move(clock)))
    {
    }
    ~MtsLinkMeetingSession() override { delete client_; }

    void requestWay(QNetworkAccessManager&, const meeting::MeetingSetup& setup, QObject* context,
                    std::function<void(const meeting::Way&)> done) override
    {
        meeting::Way way;
        Link link;
        if (MtsLink::parseLink(QString::fromStdString(setup.link), link))
            way.info = link;
        else
            way.error = QStringLiteral("This is not an MTS Link meeting link");
        QMetaObject::invokeMethod(
            context, [way, done = std::move(done)] { done(way); }, Qt::QueuedConnection);
    }
    void join(const meeting::Way& way, const std::string& name, bool video, bool audio) override
    {
        if (const Link* link = std::any_cast<Link>(&way.info))
            client_->join(*link, name, video, audio);
    }
    void leave() override { client_->leave(); }
    void setName(const std::string& name) override { client_->displayName = name; }
    void setVideoRate(int kbps, int fps) override { client_->setVideoParams(kbps, fps); }
    void setSending(bool video, bool audio) override { client_->setSending(video, audio); }
    void setWantedViews(const meeting::WantedViews& wanted) override
    {
        std::map<std::string, int> heights;
        for (const auto& [key, size] : wanted)
            heights[key] = size.height;
        client_->setTargets(heights);
    }
    void pushReturnVideo(const telemost::Nv12Picture& picture) override { client_->pushVideo(picture); }
    void pushReturnAudio(const float* samples, size_t frames) override { client_->pushAudio(samples, frames); }
    Json mediaStats() const override { return client_->stats(); }
    void setDirect(bool direct) override { client_->bypassVpn = direct; }
    bool direct() const override { return client_->bypassVpn; }
    bool hasBindAddress() const override { return !client_->bindAddress.empty(); }
    std::vector<meeting::MeetingParticipant> roster() const override
    {
        std::vector<meeting::MeetingParticipant> out;
        for (const MtsLink::Participant& p : client_->participants)
            out.push_back({.id = p.id,
                           .name = p.name,
                           .video = p.video,
                           .muted = !p.audio,
                           .share = p.sharing,
                           .talking = p.speaking,
                           .network = {}});
        return out;
    }

    MtsLink* client_;  // a child of the service, deleted with this

private:
    static MtsLink::Callbacks convert(Callbacks in)
    {
        MtsLink::Callbacks out;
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
    return std::make_unique<MtsLinkMeetingSession>(std::move(callbacks), parent, std::move(clock));
}

MtsLink* clientOf(meeting::MeetingSession& session)
{
    auto* mine = dynamic_cast<MtsLinkMeetingSession*>(&session);
    return mine ? mine->client_ : nullptr;
}

}  // namespace kvn::mtslink
