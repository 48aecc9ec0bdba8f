// The session machinery: joining and leaving, the failure funnel, the
// keep-alive watchdog, sending and receiving messages.
#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "meetings/media/vpn_route.h"
#include "meetings/media/ws_client.h"
#include "meetings/telemost/conference.h"
#include "meetings/telemost/goloom.h"
#include "meetings/telemost/signalling_text.h"
#include "platform/rtc/rtc.h"

#include <QDebug>
#include <QThreadPool>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace kvn::telemost {

namespace {

// With a check each 3 s and a limit of 20 s, a silent server is noticed after roughly 20 to 23 s.
constexpr int kAliveCheckMs = 3000;
constexpr int64_t kSilenceLimitUs = 20000000;
// How long "leaveRoom" may wait for the server before the close.
constexpr int kLeaveWaitMs = 300;

}  // namespace

Goloom::Goloom(Callbacks callbacks, QObject* parent, std::shared_ptr<MediaClock> clock)
    : QObject(parent), callbacks_(std::move(callbacks)), endpoints_(defaultEndpoints()),
      clock_(clock ? std::move(clock) : steadyClock())
{
    // From here on postGuarded can deliver to this object; the destructor takes it back.
    handoff_->owner = this;
    aliveTimer_.setInterval(kAliveCheckMs);
    QObject::connect(&pingTimer_, &QTimer::timeout, this, [this] { send("ping", Json::object()); });
    QObject::connect(&aliveTimer_, &QTimer::timeout, this, [this] { checkAlive(); });
}

// Ends the session first, then clears the owner under the mutex. A postGuarded running on another
// thread has either finished posting by then or will find no owner.
Goloom::~Goloom()
{
    leave();
    std::lock_guard lock(handoff_->mutex);
    handoff_->owner = nullptr;
}

// Starts a session from any state: stores what the greeting will need, starts the watchdog and
// opens the socket, at once or after the route probe. The rest follows from the server's messages.
void Goloom::join(const JoinInfo& info, const std::string& displayName, bool publish, bool sendVideo, bool sendAudio)
{
    // An earlier session is torn down before its fields are overwritten. This also raises the
    // generation, and the line below raises it again for the new session.
    leave();
    const uint64_t session = ++handoff_->generation;
    roomId_ = info.roomId;
    peerId_ = info.peerId;
    credentials_ = info.credentials;
    mediaServerUrl_ = info.mediaServerUrl;
    serviceName_ = info.serviceName;
    displayName_ = displayName.empty() ? std::string("Kavren") : displayName;
    publish_ = publish;
    // Without publishing, neither camera nor microphone is announced, whatever the caller passed.
    sendVideo_ = publish && sendVideo;
    sendAudio_ = publish && sendAudio;
    // Must be set before the watchdog starts. A time left from an earlier session could look like
    // 20 s of silence and fail the new one at its first check.
    lastReceived_ = clock_->nowUs();
    const bool probe = chooseBindAddress();

    playout_.reset();
    try {
        // A failure here is not fatal: the session goes on with a null playout_.
        playout_ = std::make_unique<PlayoutMixer>(callbacks_.onAudio);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Telemost: no playout clock:" << error.what();
    }
    if (state_ != "connecting") {
        state_ = "connecting";
        if (callbacks_.onState)
            callbacks_.onState("connecting", "");
    }
    // Started before the probe, so the time spent on the probe and on connecting counts towards
    // the silence limit too.
    aliveTimer_.start();
    if (!probe) {
        openSocket(session);
        return;
    }
    // The route probe waits on a name lookup and a connect: off the GUI
    // thread. The peer connections come after the greeting, so the socket
    // opens once the answer is known.
    const std::weak_ptr<Handoff> handoff = handoff_;
    // Copied here, so the pool thread does not read the member.
    const QString host = endpoints_.stunProbe;
    QThreadPool::globalInstance()->start([this, handoff, session, host] {
        const std::string address = bypassVpnAddress(host);
        // If the user leaves or joins anew while the probe runs, the generation has moved on and
        // the answer is dropped, so no second socket is opened.
        postGuarded(handoff, session, [this, session, address] {
            bindAddress_ = address;
            if (!address.empty())
                qInfo().noquote() << "Telemost: the default route is a VPN tunnel — media goes directly from"
                                  << QString::fromStdString(address);
            openSocket(session);
        });
    });
}

// Creates the socket and its handlers, which compare the session before acting, as the parsed
// result may come back after leave().
void Goloom::openSocket(uint64_t session)
{
    ws_ = new WsClient(this);
    ws_->onOpen = [this, session] {
        if (generation() == session)
            sendHello();
    };
    // Messages are parsed in their order, a large one beside the GUI thread;
    // the end waits behind them.
    ws_->onText = [this, session](const QByteArray& bytes) {
        reader_.post(bytes.size(), [this, session, bytes]() -> MessageReader::Step {
            auto message = std::make_shared<Json>();
            try {
                *message = parseJson(std::string_view(bytes.constData(), size_t(bytes.size())));
            } catch (const std::exception&) {
                // Text that is not JSON is dropped with an empty step. It does not reach onMessage
                // and so does not count as a sign of life.
                return {};
            }
            return [this, session, message] {
                if (generation() == session)
                    onMessage(*message);
            };
        });
    };
    ws_->onClosed = [this, session](const QString& reason) {
        // Going through the reader lets an error message sent just before the close be handled
        // first. Its text is then what the user sees, since the failure raises the generation and
        // this step finds itself outdated.
        reader_.post(0, [this, session, reason]() -> MessageReader::Step {
            return [this, session, reason] {
                if (generation() == session)
                    onSocketLost(reason);
            };
        });
    };
    ws_->open(QUrl(QString::fromStdString(mediaServerUrl_)), {{"Origin", endpoints_.origin.toUtf8()}});
}

// The result tells join() whether the route has to be probed before the socket opens.
bool Goloom::chooseBindAddress()
{
    return telemost::chooseBindAddress("KVN_TELEMOST_BIND", bypassVpn, bindAddress_);
}

// Ends the session quietly, without onState; fail() adds the report. Safe to repeat: with no
// socket and no media it just stops timers and clears state.
void Goloom::leave()
{
    pingTimer_.stop();
    aliveTimer_.stop();
    reader_.clear();
    // The member is null from here on, so a send() during the teardown does nothing.
    if (WsClient* ws = std::exchange(ws_, nullptr)) {
        // Handlers go before the close, or the close would come back as a lost connection.
        ws->onOpen = nullptr;
        ws->onText = nullptr;
        ws->onClosed = nullptr;
        if (ws->isOpen()) {
            // Written to the socket directly, because send() goes by ws_, which is already null.
            ws->sendText(QByteArray::fromStdString(
                wireText(Json{{"uid", randomUuid().toStdString()}, {"leaveRoom", Json::object()}})));
            ws->flush(kLeaveWaitMs);
        }
        ws->close();
        // Deferred, since leave() can be reached from within event handling that still has the
        // socket on the stack.
        ws->deleteLater();
    }
    // Raised before the media is taken down, so whatever the connections' threads post in the
    // meantime is already outdated.
    ++handoff_->generation;
    resetMedia();
    state_ = "idle";
}

// Stops receivers and senders first, then closes the connections, and then releases the objects.
// The playout goes after the audio receivers. Everything here accepts an already empty state.
void Goloom::resetMedia()
{
    for (auto& [mid, receiver] : videoReceivers_)
        receiver->stop();
    for (auto& [mid, receiver] : audioReceivers_)
        receiver->stop();
    senders_.stop();
    closePc(subscriberPc_, true);
    closePc(publisherPc_, true);
    subscriberChannel_.reset();
    videoReceivers_.clear();
    audioReceivers_.clear();
    senders_.reset();
    playout_.reset();
    {
        // deliverPicture reads the routes under this mutex. routeGeneration_ is left running, so a
        // late picture from this session cannot match a route of the next.
        std::lock_guard lock(routeMutex_);
        routes_.clear();
    }
    slots_.clear();
    lastSlotSizes_.clear();
    // The first request of the next session then has key 1.
    slotKey_ = 0;
    participants_.clear();
    selfScore_.clear();
}

// The one way a session ends by error. The first failure is reported; those that follow find the
// state "closed" and return, so onState gets a single reason.
void Goloom::fail(const std::string& text)
{
    if (state_ == "idle" || state_ == "closed")
        return;
    qWarning().noquote() << "Telemost:" << QString::fromStdString(text);
    leave();
    // After leave(), which has set "idle". The callback comes last, when the object is consistent
    // again.
    state_ = "closed";
    if (callbacks_.onState)
        callbacks_.onState("closed", text);
}

void Goloom::checkAlive()
{
    // Any JSON object from the server resets the time, acknowledgements and pongs included, so the
    // regular pings keep a quiet meeting alive.
    const bool silent = clock_->nowUs() - lastReceived_ > kSilenceLimitUs;
    if (!silent)
        return;
    if (state_ == "connected")
        fail("The Telemost media server stopped answering");
    else if (state_ == "connecting")
        fail("The Telemost media server does not answer");
}

void Goloom::onSocketLost(const QString& reason)
{
    fail("The connection to Telemost was lost (" + reason.toStdString() + ")");
}

// Wraps the payload under its name with a fresh uid. Without an open socket the message is
// dropped, not queued, so callers need not check.
void Goloom::send(const std::string& name, const Json& payload)
{
    if (!ws_ || !ws_->isOpen())
        return;
    const Json message{{"uid", randomUuid().toStdString()}, {name, payload}};
    // Pings are left out of the trace, where they would drown the rest.
    if (traceLevel() > 0 && name != "ping")
        qInfo().noquote() << "Telemost >>" << QString::fromStdString(tracedText(message, traceLevel()));
    ws_->sendText(QByteArray::fromStdString(wireText(message)));
}

// Carries the uid of the message it confirms, unlike send(), which makes a new one.
void Goloom::sendAck(const std::string& uid)
{
    if (ws_ && ws_->isOpen())
        ws_->sendText(QByteArray::fromStdString(wireText(Json{{"uid", uid}, {"ack", {{"status", {{"code", "OK"}}}}}})));
}

// Acknowledges and dispatches the members of one message. Apart from "uid", a key is a message
// name and its value the payload.
void Goloom::onMessage(const Json& message)
{
    if (!message.is_object())
        return;
    lastReceived_ = clock_->nowUs();
    if (traceLevel() > 0 && !message.contains("ack"))
        qInfo().noquote() << "Telemost <<" << QString::fromStdString(tracedText(message, traceLevel()));
    const auto uid = message.find("uid");
    const std::string id = uid != message.end() && uid->is_string() ? uid->get<std::string>() : std::string();
    // Remembered so the loop can tell whether a handler has ended the session.
    const uint64_t session = generation();
    // nlohmann's objects iterate in ascending byte order of their keys.
    for (auto it = message.begin(); it != message.end(); ++it) {
        if (it.key() == "uid")
            continue;
        // An acknowledgement is not itself acknowledged, or the two sides would answer each other
        // without end.
        if (it.key() == "ack") {
            onServerAck(it.value());
            return;
        }
        // Sent before handling, because a handler may end the session and with it the socket.
        sendAck(id);
        handleMessage(it.key(), it.value());
        // A handler that called fail() has raised the generation; the remaining members belong to
        // a finished session.
        if (generation() != session)
            return;
    }
}

// A copy taken under the lock, so the caller can read it while routes change.
std::map<std::string, Goloom::Route> Goloom::routes() const
{
    std::lock_guard lock(routeMutex_);
    return routes_;
}

void Goloom::setSendFormat(int kbps, int fps)
{
    videoFormat_ = {kbps, fps};
    senders_.setFormat(videoFormat_);
}

}  // namespace kvn::telemost
