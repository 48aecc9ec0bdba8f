// The Goloom as the meeting service sees it: the conference request gives
// the way in (or the waiting room), the session always publishes, and the
// sound it hands over is the meeting's mix.
#include "meetings/telemost/telemost_meeting_session.h"

#include "meetings/common/meeting_setup.h"
#include "meetings/telemost/conference.h"
#include "meetings/telemost/goloom.h"

#include <nlohmann/json.hpp>

namespace kvn::telemost {

namespace {

// Adapts one Goloom to the session interface, mostly by forwarding calls. The way in travels
// through the service as an opaque value: requestWay() stores a JoinInfo in Way::info, and join()
// takes it out again.
class TelemostMeetingSession : public meeting::MeetingSession {
public:
    TelemostMeetingSession(Callbacks callbacks, QObject* parent)
        : goloom_(new Goloom(convert(std::move(callbacks)), parent))
    {
    }
    // The session has to be destroyed before the parent given to the constructor. A QObject
    // deletes its children, so with the parent gone first this delete would hit an object that no
    // longer exists.
    ~TelemostMeetingSession() override { delete goloom_; }

    void requestWay(QNetworkAccessManager& network, const meeting::MeetingSetup& setup, QObject* context,
                    std::function<void(const meeting::Way&)> done) override
    {
        requestConnection(network, QString::fromStdString(setup.link), QString::fromStdString(setup.name), context,
                          [done = std::move(done)](const JoinInfo& info, const QString& error, bool waiting) {
                              meeting::Way way;
                              // The JoinInfo is stored even when the request failed or the guest
                              // is still waiting. That join() finds one therefore says nothing
                              // about success; error and waiting have to be looked at for that.
                              way.info = info;
                              way.error = error;
                              way.waiting = waiting;
                              done(way);
                          });
    }
    void join(const meeting::Way& way, const std::string& name, bool video, bool audio) override
    {
        // The pointer form of any_cast gives null for an empty value or another type instead of
        // throwing. Joining with such a Way does nothing, and nothing is reported from here.
        if (const JoinInfo* info = std::any_cast<JoinInfo>(&way.info))
            goloom_->join(*info, name, true, video, audio);
    }
    void leave() override { goloom_->leave(); }
    void setName(const std::string& name) override { goloom_->setDisplayName(name); }
    void setVideoRate(int kbps, int fps) override { goloom_->setSendFormat(kbps, fps); }
    void setSending(bool video, bool audio) override { goloom_->setSending(video, audio); }
    void setWantedViews(const meeting::WantedViews& wanted) override
    {
        // The map is built anew on each call and holds just the views wanted now, so a view
        // missing from `wanted` is missing from what the Goloom gets too. Only width and height
        // are carried over.
        Goloom::Wanted sizes;
        for (const auto& [key, size] : wanted)
            sizes[key] = {size.width, size.height};
        goloom_->setWanted(sizes);
    }
    void pushReturnVideo(Nv12Picture& picture) override { goloom_->pushVideo(picture); }
    void pushReturnAudio(const float* samples, size_t frames) override { goloom_->pushAudio(samples, frames); }
    Json mediaStats() const override { return goloom_->statistics(); }
    // The flag lives in the Goloom alone; direct() and hasBindAddress() read the same field, so
    // the three cannot disagree.
    void setDirect(bool direct) override { goloom_->bypassVpn = direct; }
    bool direct() const override { return goloom_->bypassVpn; }
    // False while the bypass is off, even if the Goloom has an address to bind to.
    bool hasBindAddress() const override { return goloom_->bypassVpn && !goloom_->bindAddress().empty(); }
    std::vector<meeting::MeetingParticipant> roster() const override
    {
        // Keeps the Goloom's order of participants. The sound flag is turned round on the way:
        // sendAudio false becomes muted true.
        std::vector<meeting::MeetingParticipant> out;
        for (const Goloom::Participant& p : goloom_->participants())
            out.push_back({.id = p.id,
                           .name = p.name,
                           .video = p.sendVideo,
                           .muted = !p.sendAudio,
                           .share = p.sendSharing,
                           .network = p.networkScore});
        return out;
    }
    QString networkRating() const override { return QString::fromStdString(goloom_->selfScore()); }

private:
    // The Goloom hands over the meeting's mix only.
    static Goloom::Callbacks convert(Callbacks in)
    {
        // Only these four callbacks reach the Goloom. Any other one the service sets is dropped
        // together with `in`, so a new callback has to be added here before it can ever fire.
        Goloom::Callbacks out;
        out.onState = std::move(in.onState);
        out.onChanged = std::move(in.onChanged);
        out.onVideo = std::move(in.onVideo);
        // The service's onMix, not a per-participant sound callback, is tied to the Goloom's
        // single audio output.
        out.onAudio = std::move(in.onMix);
        return out;
    }

    Goloom* goloom_;  // a child of the service, deleted with this
};

}  // namespace

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent)
{
    return std::make_unique<TelemostMeetingSession>(std::move(callbacks), parent);
}

}  // namespace kvn::telemost
