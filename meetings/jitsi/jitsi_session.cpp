// The session object's own parts: life, the failure funnel, the media
// state, the watchdog and the guarded posts. Joining and leaving are in
// conference_join.cpp, the stanzas in stanza_dispatch.cpp.
#include "meetings/jitsi/jitsi_session.h"

#include "meetings/jitsi/xmpp.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/playout_mixer.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QRandomGenerator64>

namespace kvn::jitsi {

namespace {

constexpr int kWatchdogMs = 3000;
constexpr std::int64_t kJoinLimitUs = 30'000'000;

const char* mediaStateWord(MediaState state)
{
    static const char* const words[] = {"new", "connecting", "connected", "disconnected", "failed", "closed"};
    return words[int(state)];
}

}  // namespace

QString randomHex(int n)
{
    QString text;
    while (text.size() < n)
        text += QString::number((QRandomGenerator64::system()->generate64() >> 28) & 0xF, 16);
    return text;
}

Jitsi::Jitsi(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock)
    : QObject(parent), callbacks_(std::move(callbacks)), clock_(clock ? std::move(clock) : telemost::steadyClock())
{
    watchdog_.setInterval(kWatchdogMs);
    connect(&watchdog_, &QTimer::timeout, this, [this] { onWatchdog(); });
}

Jitsi::~Jitsi() { leave(); }

QString Jitsi::jid() const { return xmpp_ ? xmpp_->jid() : QString(); }

void Jitsi::fail(const std::string& reason)
{
    if (state_ == "idle" || state_ == "closed")
        return;
    qWarning().noquote() << "Jitsi:" << QString::fromStdString(reason);
    leave();
    state_ = "closed";
    if (callbacks_.onState)
        callbacks_.onState("closed", reason);
}

void Jitsi::postGuarded(std::function<void()> work)
{
    QPointer<Jitsi> self(this);
    const std::uint64_t stamp = generation_.load(std::memory_order_relaxed);
    QMetaObject::invokeMethod(
        this,
        [self, stamp, work = std::move(work)] {
            if (self && self->generation_.load(std::memory_order_relaxed) == stamp)
                work();
        },
        Qt::QueuedConnection);
}

void Jitsi::postMediaState(MediaState state)
{
    postGuarded([this, state] { onMediaState(state); });
}

void Jitsi::onMediaState(MediaState state)
{
    qInfo().noquote() << "Jitsi: media connection" << mediaStateWord(state);
    if (state == MediaState::Failed) {
        fail("The media connection to the meeting failed");
        return;
    }
    if (state == MediaState::Connected && state_ != "connected") {
        state_ = "connected";
        if (callbacks_.onState)
            callbacks_.onState("connected", "");
    }
}

void Jitsi::onConnectionLost(const QString& reason)
{
    fail("The connection to the meeting was lost (" + reason.toStdString() + ")");
}

void Jitsi::onWatchdog()
{
    if (state_ == "connecting" && clock_->nowUs() - connectingSince_ > kJoinLimitUs)
        fail("The meeting server does not answer");
}

void Jitsi::setVideoRate(int kbps, int fps)
{
    videoKbps_ = kbps;
    videoFps_ = fps;
}

void Jitsi::setWantedViews(const std::map<std::string, int>& wanted) { wantedViews_ = wanted; }

void Jitsi::stopMedia()
{
    mixer_.reset();
    participants_.clear();
    dominantSpeaker_.clear();
    sourceTypes_.clear();
}

}  // namespace kvn::jitsi
