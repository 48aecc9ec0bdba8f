// The Jitsi session object as the meeting service sees it.
#include "meetings/jitsi/jitsi_meeting_session.h"

#include "meetings/common/meeting_setup.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/link_resolution.h"

#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

class JitsiMeetingSession : public meeting::MeetingSession {
public:
    JitsiMeetingSession(Callbacks callbacks, QObject* parent)
        : jitsi_(new Jitsi(convert(std::move(callbacks)), parent))
    {
    }
    ~JitsiMeetingSession() override { delete jitsi_; }

    void requestWay(QNetworkAccessManager& network, const meeting::MeetingSetup& setup, QObject* context,
                    std::function<void(const meeting::Way&)> done) override
    {
        resolveLink(network, QString::fromStdString(setup.link), QString::fromStdString(setup.name), context,
                    [done = std::move(done)](const JoinInfo& info, const QString& error) {
                        meeting::Way way;
                        way.info = info;
                        way.error = error;
                        done(way);
                    });
    }
    void join(const meeting::Way& way, const std::string& name, bool video, bool audio) override
    {
        if (const JoinInfo* info = std::any_cast<JoinInfo>(&way.info))
            jitsi_->join(*info, name, video, audio);
    }
    void leave() override { jitsi_->leave(); }
    void setName(const std::string& name) override { jitsi_->setName(name); }
    void setVideoRate(int kbps, int fps) override { jitsi_->setVideoRate(kbps, fps); }
    void setSending(bool video, bool audio) override { jitsi_->setSending(video, audio); }
    void setWantedViews(const meeting::WantedViews& wanted) override
    {
        std::map<std::string, int> heights;
        for (const auto& [key, size] : wanted)
            heights[key] = size.height;
        jitsi_->setWantedViews(heights);
    }
    // The return feed's senders belong to the media session, which this
    // build does not start: nothing is sent yet.
    void pushReturnVideo(const telemost::Nv12Picture&) override {}
    void pushReturnAudio(const float*, size_t) override {}
    Json mediaStats() const override { return Json::object(); }
    void setDirect(bool direct) override { jitsi_->direct = direct; }
    bool direct() const override { return jitsi_->direct; }
    bool hasBindAddress() const override { return !jitsi_->bindAddress.empty(); }
    std::vector<meeting::MeetingParticipant> roster() const override
    {
        std::vector<meeting::MeetingParticipant> out;
        for (const Participant& p : jitsi_->participants())
            out.push_back({.id = p.endpoint,
                           .name = p.name,
                           .video = p.video,
                           .muted = !p.audio,
                           .share = p.share,
                           .talking = p.talking});
        return out;
    }

private:
    static Jitsi::Callbacks convert(Callbacks in)
    {
        Jitsi::Callbacks out;
        out.onState = std::move(in.onState);
        out.onParticipants = std::move(in.onChanged);
        out.onVideo = std::move(in.onVideo);
        out.onAudio = std::move(in.onAudio);
        out.onMix = std::move(in.onMix);
        return out;
    }

    Jitsi* jitsi_;  // a child of the service, deleted with this
};

}  // namespace

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent)
{
    return std::make_unique<JitsiMeetingSession>(std::move(callbacks), parent);
}

}  // namespace kvn::jitsi
