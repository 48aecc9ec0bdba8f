// The client's life: join up to the guest token, leave, the failure funnel,
// the watchdog and the return feed's entry points. The requests are in
// teams_request.cpp.
#include "meetings/teams/teams_client.h"

#include "meetings/media/audio_sender.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_sender.h"
#include "meetings/media/ws_client.h"
#include "meetings/teams/guest_token.h"
#include "meetings/teams/teams_hosts.h"
#include "meetings/teams/teams_leg.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/video_receiver.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/track.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QUuid>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr int kWatchdogMs = 3000;
// 40 seconds in microseconds. It is checked only on the watchdog's 3-second tick, so a join can
// run up to about 3 seconds longer before it fails.
constexpr std::int64_t kJoinLimitUs = 40'000'000;

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString(); }

}  // namespace

// Without a clock the steady one is used; a given clock drives the join limit and the mixer alike.
// The network manager and the worker pool are children of this object, so Qt deletes them with it.
Teams::Teams(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock)
    : QObject(parent),
      callbacks_(std::move(callbacks)),
      clock_(clock ? std::move(clock) : telemost::steadyClock()),
      network_(new QNetworkAccessManager(this)),
      pushWorker_(new QThreadPool(this)),
      call_(std::make_unique<CallMedia>())
{
    // With one thread the pool's jobs run one at a time and never side by side.
    pushWorker_->setMaxThreadCount(1);
    watchdog_.setInterval(kWatchdogMs);
    connect(&watchdog_, &QTimer::timeout, this, [this] { watchdog(); });
    connect(&pingTimer_, &QTimer::timeout, this, [this] { sendPing(); });
    leaveWait_.setSingleShot(true);
    connect(&leaveWait_, &QTimer::timeout, this, [this] { finishLeave(); });
}

Teams::~Teams()
{
    // Dropped first: a join still waiting would otherwise start a new attempt in an object being
    // destroyed. leave() itself drops it only when a leave is already under way.
    joinAfterLeave_ = nullptr;
    leave();
    waitForLeave();
}

// A repeated status is swallowed together with its message, even when the message is new.
void Teams::setStatus(const std::string& status, const std::string& message)
{
    if (status == status_)
        return;
    status_ = status;
    if (callbacks_.onState)
        callbacks_.onState(status, message);
}

void Teams::join(const Link& link, const std::string& name, bool sendVideo, bool sendAudio)
{
    // A running attempt is ended first. While a leave is already waiting, leave() must not be
    // called here, because it would call off the stored join.
    if (!leaving_)
        leave();
    // Still set when the leave has to wait for its request. The stored join holds copies of its
    // arguments, and a further join during the wait replaces it, so the last one counts.
    if (leaving_) {
        // The service hears of the last attempt's end first: run once leave is done.
        joinAfterLeave_ = [this, link, name, sendVideo, sendAudio] { join(link, name, sendVideo, sendAudio); };
        return;
    }
    ++generation_;
    sendVideo_ = sendVideo;
    sendAudio_ = sendAudio;
    // 0 means the service has asked for no limit yet; setSendLimits then uses the caller's values
    // alone.
    askedKbps_ = 0;
    askedFps_ = 0;
    askedFramePixels_ = 0;
    link_ = link;
    displayName = name.empty() ? std::string("Kavren") : name;
    endpointId_ = newId();
    participantId_ = newId();
    callAgentId_ = newId();
    mediaLegId_ = QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString();
    joinStartUs_ = clock_->nowUs();
    bindAddress.clear();
    // The old mixer is destroyed before the new one is built; assignment alone would build the new
    // one while the old one still lived.
    mixer_.reset();
    mixer_ = std::make_unique<telemost::PlayoutMixer>(callbacks_.onAudio, clock_);
    if (status_ != "connecting")
        setStatus("connecting", "");
    watchdog_.start();

    const TeamsHosts& hosts = teamsHosts();
    const QString address = link_.consumer
                                ? QStringLiteral("https://%1/api/auth/v1.0/authz/consumer/guest").arg(hosts.consumer)
                                : QStringLiteral("https://%1/api/authsvc/v1.0/authz/visitor").arg(hosts.enterprise);
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Authorization", "Bearer ");
    request.setRawHeader("X-Client-UI-Language", "en-us");
    request.setRawHeader("ms-teams-authz-type", "ExplicitLogin");
    request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    request.setTransferTimeout(tokenTimeoutMs);
    // The token is read out of the answer beside the GUI thread.
    auto guest = std::make_shared<GuestToken>();
    // Both functions share the one GuestToken: the first fills it from the body, the second reads
    // it once the answer is in. The shared pointer keeps it alive between the two.
    send(
        request, "POST", QByteArray(), [guest](meeting::HttpsAnswer& answer) { *guest = readGuestToken(answer.body); },
        [this, guest](const meeting::HttpsAnswer& answer) { onTokenReply(*guest, answer.error); });
}

void Teams::onTokenReply(const GuestToken& guest, const QString& error)
{
    // An empty token covers both a failed request and an answer without one; the network's error
    // text is preferred when there is one.
    if (guest.token.empty()) {
        const QString why = error.isEmpty() ? QStringLiteral("the answer holds no token") : error;
        fail("Teams did not let a guest in (" + why.toStdString() + ")");
        return;
    }
    token_ = guest.token;
    if (guest.skypeId.empty()) {
        fail("Teams gave an unknown guest token");
        return;
    }
    skypeId_ = guest.skypeId;
    mri_ = "8:" + skypeId_;
    // The attempt stays "connecting" until the call is accepted; the
    // watchdog ends it when that takes too long.
    qInfo() << "Teams: guest token received";
    openTrouter();
}

std::int64_t Teams::sinceJoinMs() const { return (clock_->nowUs() - joinStartUs_) / 1000; }

// Ends the attempt in a fixed order: leave request, signalling, media, then the stored identity. A
// second call while the first still waits only cancels a pending join.
void Teams::leave()
{
    if (leaving_) {
        joinAfterLeave_ = nullptr;  // a join still waiting for the last leave is called off
        return;
    }
    leaving_ = true;
    watchdog_.stop();
    pingTimer_.stop();
    // Sent first, while the links, token and ids are still filled in; they are cleared further
    // down.
    QPointer<QNetworkReply> leaveReply = sendLeaveRequest();
    if (trouter_) {
        // The handlers go before close(), so closing cannot call back into a client that is half
        // taken down.
        trouter_->onOpen = nullptr;
        trouter_->onText = nullptr;
        trouter_->onClosed = nullptr;
        trouter_->close();
        trouter_->deleteLater();
        trouter_ = nullptr;
    }
    // Raised here and again in join(), so a number remembered from an earlier attempt no longer
    // matches.
    ++generation_;
    stopMedia();
    mixer_.reset();
    // Everything a new attempt must not see is gone before the wait below.
    conversationLinks_ = JsonValue();
    callLinks_ = JsonValue();
    surl_.clear();
    token_.clear();
    skypeId_.clear();
    mri_.clear();
    eventId_ = 1;
    inLobby_ = false;
    admitted_ = false;
    wanted_.clear();
    // Set directly, not through setStatus, so leaving on purpose calls no onState. It also lets
    // fail() report its status afterwards, as that differs from "idle".
    status_ = "idle";
    awaitLeave(leaveReply);
}

void Teams::stopMedia()
{
    // The senders stop before the legs close and are released only after that.
    senders_.stop();
    closeLeg(call_->lobby);
    closeLeg(call_->main);
    senders_.reset();
    // The receivers stop outside the slot lock: their threads take it.
    std::vector<VideoSlot> slots;
    std::shared_ptr<telemost::AudioReceiver> audio;
    {
        // Only the handover happens under the lock: the slots are swapped into a local list and
        // the audio receiver is moved out, so both are already gone for anyone who takes the lock
        // next.
        std::lock_guard lock(call_->slots.slotMutex);
        slots.swap(call_->slots.slots);
        audio = std::move(call_->slots.audio);
        call_->slots.audioSsrc = 0;
    }
    for (VideoSlot& slot : slots)
        if (slot.receiver)
            slot.receiver->stop();
    if (audio)
        audio->stop();
    ++call_->answerAttempt;
    roster_.clear();
    rosterOrder_.clear();
    audioSources_.clear();
}

void Teams::fail(const std::string& message, const char* status)
{
    // An attempt that has already ended cannot fail again, so the first reason is the one
    // reported.
    if (status_ == "idle" || status_ == "closed" || status_ == "unreachable")
        return;
    qWarning().noquote() << "Teams:" << QString::fromStdString(message);
    // Comes before setStatus because leave() resets the status to "idle"; the other way round, the
    // failure status would be overwritten at once.
    leave();
    setStatus(status, message);
}

void Teams::watchdog()
{
    // The lobby leg's keep-alive: an empty receiver report through its pump.
    Leg& lobby = call_->lobby;
    // Two tracks are required because the second one is used below. Once stopMedia has closed the
    // leg, the ticks are meant to find nothing here to feed.
    if (lobby.peer && lobby.demux && lobby.tracks.size() >= 2) {
        const std::uint32_t ssrc = lobby.demux->senderSsrc();
        const rtc::binary report = rtc::writeReceiverReport(ssrc, {});
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(report.data());
        lobby.demux->pump->queueRtcp(std::vector<std::uint8_t>(bytes, bytes + report.size()));
        try {
            if (lobby.tracks[1]->isOpen())
                lobby.tracks[1]->requestBitrate(0);
        } catch (...) {
            // a closing track: the report waits for the next tick
        }
    }
    // Counts only while connecting; an accepted call or one that was left has another status and
    // no limit.
    if (status_ == "connecting" && clock_->nowUs() - joinStartUs_ > kJoinLimitUs)
        fail("Teams does not answer");
}

void Teams::sendAudio(const float* samples, size_t frames)
{
    senders_.pushAudio(samples, frames);
}

void Teams::sendVideo(telemost::Nv12Picture& picture)
{
    senders_.pushVideo(picture);
}

void Teams::setSending(bool video, bool audio)
{
    // The lock keeps the senders in place while they are changed. The wishes are stored as well,
    // so they are kept even when no sender exists yet.
    std::lock_guard lock(senders_.mutex);
    sendVideo_ = video;
    sendAudio_ = audio;
    if (senders_.video)
        senders_.video->sending = video;
    if (senders_.audio)
        senders_.audio->sending = audio;
}

void Teams::setSendLimits(int kbps, int fps)
{
    std::lock_guard lock(senders_.mutex);
    kbps_ = kbps;
    fps_ = fps;
    // With 800 kbit/s asked by the service and 1500 given here the target is 800; with nothing
    // asked it is 1500. The caller's own values are stored uncut in kbps_ and fps_.
    if (senders_.video) {
        // What the service asked for only ever lowers the limits.
        senders_.video->targetKbps = askedKbps_ > 0 ? std::min(askedKbps_, kbps) : kbps;
        senders_.video->fps = askedFps_ > 0 ? std::min(askedFps_, fps) : fps;
    }
}

}  // namespace kvn::teams
