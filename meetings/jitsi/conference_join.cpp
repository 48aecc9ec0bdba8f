// Joining: the XMPP client of the attempt, the conference request to the
// focus, the room presence and its updates, and leaving the room.
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/namespaces.h"
#include "meetings/jitsi/xmpp.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_sender.h"
#include "meetings/media/ws_client.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

constexpr int kLeaveWaitMs = 400;
// Also the length cut from the client's address in requestConference, so both kinds of nick have
// eight characters.
constexpr int kNickDigits = 8;
constexpr int kMachineUidDigits = 32;
constexpr char kCapsVersion[] = "gWT6TQ5kEJHAvD1Bf/1qJyRZv78=";

// Compact, keys ascending, invalid UTF-8 replaced.
QString compact(const Json& value)
{
    return QString::fromStdString(dumpJson(value));
}

Xml textElement(const QString& name, const QString& text, const QString& xmlns = QString())
{
    Xml element(name, xmlns);
    element.text = text;
    return element;
}

}  // namespace

// Starts one attempt, which then runs on callbacks: the stream opens, onReady requests the
// conference, the reply to that sends the room presence, and other stanzas go to handleStanza. It
// may be called during an earlier attempt, because that one is torn down first.
void Jitsi::join(const JoinInfo& info, const std::string& displayName, bool sendVideo, bool sendAudio)
{
    // Must come before the fields below are overwritten: the farewell to the old room is addressed
    // with the old roomJid_ and nick_.
    leave();
    // fetch_add returns the value before the addition, hence the + 1. leave() also counts up: with
    // the counter at 3, leave() makes it 4 and this attempt is number 5.
    const std::uint64_t attempt = generation_.fetch_add(1, std::memory_order_relaxed) + 1;
    info_ = info;
    displayName_ = displayName.empty() ? std::string("Kavren") : displayName;
    sendVideo_ = sendVideo;
    sendAudio_ = sendAudio;
    roomJid_ = info.conference + QLatin1Char('@') + info.mucDomain;
    focusJid_ = info.focus;
    nick_ = randomHex(kNickDigits);
    connectingSince_ = clock_->nowUs();
    // Destroys the old mixer before the new one is built. Assignment alone would construct the new
    // one first, and two mixers would briefly share onMix.
    mixer_.reset();
    mixer_ = std::make_unique<telemost::PlayoutMixer>(callbacks_.onMix);
    xmpp_ = new Xmpp(this);
    // The attempt number is captured by value, so a callback that outlives its attempt compares
    // unequal and does nothing.
    const auto current = [this, attempt] { return generation_.load(std::memory_order_relaxed) == attempt; };
    xmpp_->onReady = [this, current] {
        if (current())
            requestConference();
    };
    xmpp_->onStanza = [this, current](const Xml& stanza) {
        if (current())
            handleStanza(stanza);
    };
    xmpp_->onError = [this, current](const QString& reason) {
        if (current())
            onConnectionLost(reason);
    };
    // leave() set "idle" without calling onState, so on a rejoin the listener sees "connecting"
    // with no "idle" before it.
    if (state_ != "connecting") {
        state_ = "connecting";
        if (callbacks_.onState)
            callbacks_.onState("connecting", "");
    }
    watchdog_.start();
    // Opened last, when the handlers and the room fields they read are in place.
    xmpp_->open(info.websocketUrl, info.domain, {{"Origin", ("https://" + info.host).toUtf8()}});
}

// Settles the nick before anything is built from it: the room address, the source names and the
// stats id all use it.
void Jitsi::requestConference()
{
    if (!info_.kontur) {
        const QString jid = xmpp_->jid();
        // Takes the part before "@", or the whole address when there is none. "4f09ab12-77c1@host"
        // gives the nick "4f09ab12"; a part shorter than eight characters leaves the random nick
        // from join().
        const QString local = jid.left(jid.indexOf(QLatin1Char('@')) < 0 ? jid.size() : jid.indexOf(QLatin1Char('@')));
        if (local.size() > 7)
            nick_ = local.left(kNickDigits);
    }
    Xml iq(QStringLiteral("iq"));
    iq.set(QStringLiteral("to"), focusJid_).set(QStringLiteral("type"), QStringLiteral("set"));
    // add() gives a reference to the stored child, so what is set through it lands inside iq. The
    // reference must not be used once iq is moved into sendIq.
    Xml& conference = iq.add(Xml(QStringLiteral("conference"), ns::kFocus));
    conference.set(QStringLiteral("machine-uid"), randomHex(kMachineUidDigits)).set(QStringLiteral("room"), roomJid_);
    conference.add(Xml(QStringLiteral("property")))
        .set(QStringLiteral("name"), QStringLiteral("rtcstatsEnabled"))
        .set(QStringLiteral("value"), QStringLiteral("false"));
    conference.add(Xml(QStringLiteral("property")))
        .set(QStringLiteral("name"), QStringLiteral("visitors-version"))
        .set(QStringLiteral("value"), QStringLiteral("1"));
    const std::uint64_t attempt = generation_.load(std::memory_order_relaxed);
    xmpp_->sendIq(std::move(iq), [this, attempt](const Xml& reply) {
        if (generation_.load(std::memory_order_relaxed) == attempt)
            onConference(reply);
    });
}

void Jitsi::onConference(const Xml& reply)
{
    if (reply.attr(QStringLiteral("type")) == QLatin1String("error"))
        fail("The server did not open the conference");
    else
        sendPresence();
}

// Sends the complete presence each time, not a difference, so joining, renaming and muting share
// this one path.
void Jitsi::sendPresence()
{
    if (!xmpp_)
        return;
    Xml presence(QStringLiteral("presence"), ns::kClient);
    presence.set(QStringLiteral("to"), roomJid_ + QLatin1Char('/') + nick_);
    presence.add(Xml(QStringLiteral("x"), ns::kMuc));
    presence.add(textElement(QStringLiteral("stats-id"), QStringLiteral("Kavren-") + nick_.left(3)));
    presence.add(Xml(QStringLiteral("c"), ns::kCaps))
        .set(QStringLiteral("hash"), QStringLiteral("sha-1"))
        .set(QStringLiteral("node"), ns::kMeetNode)
        .set(QStringLiteral("ver"), QString::fromLatin1(kCapsVersion));
    presence.add(textElement(QStringLiteral("jitsi_participant_codecList"), QStringLiteral("vp9,vp8,h264")));
    presence.add(textElement(QStringLiteral("nick"), QString::fromStdString(displayName_), ns::kNick));
    if (!info_.anonymousId.isEmpty())
        presence.add(textElement(QStringLiteral("jitsi_participant_participant-info"),
                                 compact(Json{{"anonymousId", info_.anonymousId.toStdString()}})));
    const std::string self = nick_.toStdString();
    // Both sources are listed even when muted. With nick "4f09ab12", sound on and video off, this
    // gives "4f09ab12-a0" with muted false and "4f09ab12-v0" with muted true. The names must equal
    // those ownSource puts in the session-accept.
    const Json sources{{self + "-a0", {{"audioType", "microphone"}, {"muted", !sendAudio_}}},
                       {self + "-v0", {{"muted", !sendVideo_}}}};
    presence.add(textElement(QStringLiteral("SourceInfo"), compact(sources)));
    xmpp_->send(presence);
}

void Jitsi::setName(const std::string& name)
{
    if (name.empty() || name == displayName_)
        return;
    displayName_ = name;
    // While the stream is still opening the name is only stored, and the first presence carries
    // it.
    if (xmpp_ && xmpp_->ready() && state_ != "idle")
        sendPresence();
}

void Jitsi::setSending(bool sendVideo, bool sendAudio)
{
    if (sendVideo == sendVideo_ && sendAudio == sendAudio_)
        return;
    // Stored before sendPresence runs, since it derives the muted values from these two fields.
    sendVideo_ = sendVideo;
    sendAudio_ = sendAudio;
    // A muted program sends silence (the stream stays), not only a muted presence.
    senders_.setSending(sendVideo, sendAudio);
    if (xmpp_ && xmpp_->ready() && state_ != "idle")
        sendPresence();
}

void Jitsi::leave()
{
    watchdog_.stop();
    if (xmpp_) {
        // Removes the handlers, so nothing that arrives during the farewell or the close calls
        // back into the session. The second call covers a stream that never became ready.
        const auto quiet = [this] {
            xmpp_->onReady = {};
            xmpp_->onStanza = {};
            xmpp_->onError = {};
        };
        if (xmpp_->ready() && !roomJid_.isEmpty()) {
            quiet();
            Xml unavailable(QStringLiteral("presence"), ns::kClient);
            unavailable.set(QStringLiteral("to"), roomJid_ + QLatin1Char('/') + nick_)
                .set(QStringLiteral("type"), QStringLiteral("unavailable"));
            xmpp_->send(unavailable);
            // The room's answer is given its 400 ms beside the GUI thread:
            // the connection ends only after it (or the wait), never here.
            if (xmpp_->socket())
                xmpp_->socket()->flush(kLeaveWaitMs);
        }
        quiet();
        // Destruction is left to the event loop, while the null pointer at once makes sendPresence
        // and sendAccept return early.
        xmpp_->close();
        xmpp_->deleteLater();
        xmpp_ = nullptr;
    }
    // Makes every attempt number captured so far stale, so a late reply is ignored even when no
    // new join follows.
    generation_.fetch_add(1, std::memory_order_relaxed);
    stopMedia();
    state_ = "idle";
}

}  // namespace kvn::jitsi
