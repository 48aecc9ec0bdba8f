// The client's life: the join chain over REST up to the conference entry,
// leave, the failure funnel, the watchdog. The sending path is in
// mtslink_request.cpp, the media connection in mtslink_media.cpp.
#include "meetings/mtslink/mtslink_client.h"

#include "meetings/common/json_members.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/video_sender.h"
#include "platform/rtc/data_channel.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/track.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/playout_mixer.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {

using meeting::boolOf;
using meeting::memberOf;
using meeting::textOf;

namespace {

constexpr int kWatchdogMs = 3000;
constexpr int kPollMs = 2500;
constexpr std::int64_t kConnectLimitUs = 40'000'000;

}  // namespace

MtsLink::MtsLink(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock)
    : QObject(parent),
      callbacks_(std::move(callbacks)),
      clock_(clock ? std::move(clock) : telemost::steadyClock()),
      network_(new QNetworkAccessManager(this)),
      webOrigin_(QString::fromLatin1(kWebOrigin)),
      apiBase_(QString::fromLatin1(kApiBase)),
      mediaHost_(QString::fromLatin1(kMediaHost))
{
    watchdog_.setInterval(kWatchdogMs);
    connect(&watchdog_, &QTimer::timeout, this, [this] { watchdog(); });
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { pollPeers(); });
}

MtsLink::~MtsLink() { leave(); }

void MtsLink::setState(const std::string& state, const std::string& message)
{
    state_ = state;
    if (callbacks_.onState)
        callbacks_.onState(state, message);
}

void MtsLink::join(const Link& link, const std::string& name, bool sendVideo, bool sendAudio)
{
    leave();
    ++epoch_;
    sendVideo_ = sendVideo;
    sendAudio_ = sendAudio;
    link_ = link;
    if (ownHost(link.host)) {
        webOrigin_ = QString::fromLatin1(kWebOrigin);
        apiBase_ = QString::fromLatin1(kApiBase);
        mediaHost_ = QString::fromLatin1(kMediaHost);
    } else {
        // A deployment on its own host answers everything there.
        const QString where = link.port > 0 ? link.host + QLatin1Char(':') + QString::number(link.port) : link.host;
        webOrigin_ = QStringLiteral("https://") + where;
        apiBase_ = webOrigin_ + QStringLiteral("/api/");
        mediaHost_ = where;
    }
    mediaBase_.clear();
    displayName = name.empty() ? std::string("Kavren") : name;
    connectStart_ = clock_->nowUs();
    lastSeq_ = -1;
    network_->setCookieJar(new QNetworkCookieJar(network_));  // this attempt's login cookie only
    mixer_ = std::make_unique<telemost::PlayoutMixer>(callbacks_.onAudio, clock_);
    if (state_ != "connecting")
        setState("connecting", "");
    watchdog_.start();

    if (link.sessionId.isEmpty()) {
        call(Call::Event, link.eventId.toStdString(), {}, QByteArray(),
             [this](int status, const Json& reply) { onEvent(status, reply); });
        return;
    }
    eventSessionId_ = link.sessionId.toStdString();
    guestLogin();
}

void MtsLink::onEvent(int status, const Json& reply)
{
    eventSessionId_ = eventSessionOf(reply);
    if (eventSessionId_.empty()) {
        fail(status == 404 ? "There is no such MTS Link meeting"
                           : "The link does not name a meeting session (copy the link from the meeting itself)");
        return;
    }
    guestLogin();
}

void MtsLink::guestLogin()
{
    const QByteArray body = "nickname=" + QUrl::toPercentEncoding(QString::fromStdString(displayName));
    call(Call::GuestLogin, eventSessionId_, {}, body, [this](int status, const Json& reply) { onGuestLogin(status, reply); });
}

void MtsLink::onGuestLogin(int status, const Json& reply)
{
    if (const std::string refused = guestRefusal(status, reply); !refused.empty()) {
        fail(refused);
        return;
    }
    if (!boolOf(reply, "isAccepted", true)) {
        fail("The meeting's host has to accept Kavren (moderated entry is not supported yet)");
        return;
    }
    ownUserId_ = idText(memberOf(memberOf(memberOf(reply, "participation"), "user"), "id"));
    if (ownUserId_.empty()) {
        fail("MTS Link gave no guest id");
        return;
    }
    call(Call::JoinToken, eventSessionId_, {}, QByteArray(), [this](int, const Json& reply) { onJoinToken(reply); });
}

void MtsLink::onJoinToken(const Json& reply)
{
    joinToken_ = textOf(memberOf(reply, "data"), "joinToken");
    if (joinToken_.empty()) {
        fail("MTS Link gave no media token (the meeting has not started?)");
        return;
    }
    call(Call::Configuration, eventSessionId_, {}, QByteArray(), [this](int, const Json& reply) { onConfiguration(reply); });
}

void MtsLink::onConfiguration(const Json& reply)
{
    const QString server = QString::fromStdString(textOf(reply, "rtcServer"));
    mediaBase_ = QStringLiteral("https://") + (server.isEmpty() ? mediaHost_ : server);
    const QByteArray body = QByteArray("hasAudio=") + (sendAudio_ ? "true" : "false") +
                            "&hasVideo=" + (sendVideo_ ? "true" : "false");
    call(Call::Conference, eventSessionId_, {}, body, [this](int status, const Json& reply) { onConference(status, reply); });
}

void MtsLink::onConference(int status, const Json& reply)
{
    publishToken_ = textOf(reply, "privateKey");
    conferenceId_ = idText(memberOf(reply, "id"));
    if (publishToken_.empty()) {
        fail("MTS Link gave Kavren no place in the meeting (HTTP " + std::to_string(status) + ")");
        return;
    }
    startMedia();
}

void MtsLink::leave()
{
    poll_.stop();
    watchdog_.stop();
    if (!mediaPeerId_.empty() && !mediaBase_.isEmpty()) {
        // Not awaited: the media server ends the session on its own when
        // our connection goes quiet, and the GUI thread never waits on it.
        qInfo() << "MTS Link: leaving the meeting";
        call(Call::Close, mediaPeerId_, {}, QByteArray(), nullptr);
    }
    if (!conferenceId_.empty()) {
        call(Call::Goodbye, conferenceId_, {}, QByteArray(), nullptr);  // its answer is not awaited
        conferenceId_.clear();
    }
    ++epoch_;
    stopMedia();
    mediaPeerId_.clear();
    joinToken_.clear();
    ownUserId_.clear();
    publishToken_.clear();
    state_ = "idle";
}

void MtsLink::fail(const std::string& message)
{
    if (state_ == "idle" || state_ == "closed")
        return;
    qWarning().noquote() << "MTS Link:" << QString::fromStdString(message);
    leave();
    setState("closed", message);
}

void MtsLink::watchdog()
{
    if (state_ == "connecting" && clock_->nowUs() - connectStart_ > kConnectLimitUs)
        fail("MTS Link does not answer");
}

}  // namespace kvn::mtslink
