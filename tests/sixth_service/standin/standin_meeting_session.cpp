/*
 * Plays a meeting service without any network: a way in is answered and a join is reported through
 * zero-length timers, so both arrive after the call has returned, as a caller of a real service
 * would see it. Joining sets one flag, and the roster follows it with a single guest or nobody.
 * Return pictures are only counted, in a total shared by the sessions, while most other calls do
 * nothing.
 */
#include "tests/sixth_service/standin/standin_meeting_session.h"

#include "meetings/common/meeting_setup.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>

namespace kvn::standin {

namespace {

// Grows over the whole process and is not reset by a new session, so a check has to compare it
// with an earlier reading.
std::atomic<long> pictures{0};

class StandinSession : public meeting::MeetingSession {
public:
    StandinSession(Callbacks callbacks, QObject* parent) : callbacks_(std::move(callbacks)), context_(parent) {}

    void requestWay(QNetworkAccessManager&, const meeting::MeetingSetup& setup, QObject* context,
                    std::function<void(const meeting::Way& way)> done) override
    {
        // Copied because `setup` is only a reference and the timer runs after this call has
        // returned.
        const std::string link = setup.link;
        QTimer::singleShot(0, context, [link, done = std::move(done)] { done(meeting::Way{link, {}, false}); });
    }
    void join(const meeting::Way&, const std::string&, bool, bool) override
    {
        QTimer::singleShot(0, context_, [this] {
            // Set before the callbacks, so that a listener asking for the roster from within them
            // already finds the guest.
            joined_ = true;
            if (callbacks_.onState)
                callbacks_.onState("connected", "");
            if (callbacks_.onChanged)
                callbacks_.onChanged();
        });
    }
    // Empties the roster at once but calls neither callback.
    void leave() override { joined_ = false; }
    void setName(const std::string&) override {}
    void setVideoRate(int, int) override {}
    void setSending(bool, bool) override {}
    void setWantedViews(const meeting::WantedViews&) override {}
    void pushReturnVideo(telemost::Nv12Picture&) override { ++pictures; }
    void pushReturnAudio(const float*, size_t) override {}
    Json mediaStats() const override { return Json::object(); }
    void setDirect(bool direct) override { direct_ = direct; }
    bool direct() const override { return direct_; }
    bool hasBindAddress() const override { return false; }
    std::vector<meeting::MeetingParticipant> roster() const override
    {
        if (!joined_)
            return {};
        return {{.id = "guest", .name = "Stand-in Guest", .video = true, .muted = false, .share = false,
                 .talking = false, .network = {}}};
    }

private:
    const Callbacks callbacks_;
    const QPointer<QObject> context_;
    bool joined_ = false;
    bool direct_ = true;
};

}  // namespace

std::unique_ptr<meeting::MeetingSession> makeMeetingSession(meeting::MeetingSession::Callbacks callbacks,
                                                            QObject* parent)
{
    return std::make_unique<StandinSession>(std::move(callbacks), parent);
}

long returnPictures() { return pictures.load(); }

}  // namespace kvn::standin
