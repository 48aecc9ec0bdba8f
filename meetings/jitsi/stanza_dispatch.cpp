// What the session does with the stanzas the XMPP client passes on: pings,
// service discovery and unknown requests are answered, Jingle is
// acknowledged, and the room's presences keep the roster.
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/namespaces.h"
#include "meetings/jitsi/room_stanzas.h"
#include "meetings/jitsi/xmpp.h"

#include <algorithm>

namespace kvn::jitsi {

namespace {

// The features the program announces in its service-discovery answer.
const char* const kDiscoFeatures[] = {
    "http://jabber.org/protocol/caps",
    "http://jabber.org/protocol/disco#info",
    "http://jitsi.org/json-encoded-sources",
    "http://jitsi.org/receive-multiple-video-streams",
    "http://jitsi.org/source-name",
    "http://jitsi.org/ssrc-rewriting-1",
    "http://jitsi.org/tcc",
    "urn:ietf:rfc:4588",
    "urn:ietf:rfc:5761",
    "urn:ietf:rfc:5888",
    "urn:xmpp:jingle:1",
    "urn:xmpp:jingle:apps:dtls:0",
    "urn:xmpp:jingle:apps:rtp:1",
    "urn:xmpp:jingle:apps:rtp:audio",
    "urn:xmpp:jingle:apps:rtp:video",
    "urn:xmpp:jingle:transports:dtls-sctp:1",
    "urn:xmpp:jingle:transports:ice-udp:1",
};

Xml answerTo(const Xml& request, const char* type)
{
    Xml iq(QStringLiteral("iq"), ns::kClient);
    iq.set(QStringLiteral("id"), request.attr(QStringLiteral("id")))
        .set(QStringLiteral("to"), request.attr(QStringLiteral("from")))
        .set(QStringLiteral("type"), QString::fromLatin1(type));
    return iq;
}

Xml discoAnswer(const Xml& request)
{
    Xml iq = answerTo(request, "result");
    Xml& query = iq.add(Xml(QStringLiteral("query"), ns::kDiscoInfo));
    const Xml* asked = request.child(QStringLiteral("query"));
    const QString node = asked ? asked->attr(QStringLiteral("node")) : QString();
    if (!node.isEmpty())
        query.set(QStringLiteral("node"), node);
    query.add(Xml(QStringLiteral("identity")))
        .set(QStringLiteral("category"), QStringLiteral("client"))
        .set(QStringLiteral("name"), QStringLiteral("jitsi-meet"))
        .set(QStringLiteral("type"), QStringLiteral("web"));
    for (const char* feature : kDiscoFeatures)
        query.add(Xml(QStringLiteral("feature"))).set(QStringLiteral("var"), QString::fromLatin1(feature));
    return iq;
}

Xml unavailableAnswer(const Xml& request)
{
    Xml iq = answerTo(request, "error");
    iq.add(Xml(QStringLiteral("error")))
        .set(QStringLiteral("type"), QStringLiteral("cancel"))
        .add(Xml(QStringLiteral("service-unavailable"), ns::kStanzas));
    return iq;
}

}  // namespace

void Jitsi::handleStanza(const Xml& stanza)
{
    if (!xmpp_)
        return;
    if (stanza.name == QLatin1String("presence")) {
        handlePresence(stanza);
        return;
    }
    switch (iqAnswer(stanza)) {
    case IqAnswer::Jingle:
        xmpp_->sendResult(stanza);
        onJingle(stanza, *stanza.child(QStringLiteral("jingle")));
        return;
    case IqAnswer::Result:
        xmpp_->sendResult(stanza);
        return;
    case IqAnswer::Disco:
        xmpp_->send(discoAnswer(stanza));
        return;
    case IqAnswer::Unavailable:
        xmpp_->send(unavailableAnswer(stanza));
        return;
    case IqAnswer::None:
        return;
    }
}

void Jitsi::handlePresence(const Xml& presence)
{
    RoomPresence read = readPresence(presence, roomJid_, nick_);
    switch (read.kind) {
    case RoomPresence::Kind::Ignored:
        return;
    case RoomPresence::Kind::Refused:
        fail(read.reason);
        return;
    case RoomPresence::Kind::Left:
        std::erase_if(participants_, [&](const Participant& p) { return p.endpoint == read.participant.endpoint; });
        rosterChanged();
        return;
    case RoomPresence::Kind::Present:
        break;
    }
    Participant& record = read.participant;
    if (read.videoSources) {
        const std::string video = record.endpoint + "-v";
        std::erase_if(sourceTypes_, [&](const auto& entry) { return entry.first.starts_with(video); });
        sourceTypes_.insert(read.videoSources->begin(), read.videoSources->end());
    }
    applySourceTypes();
    sendConstraints();
    record.talking = record.endpoint == dominantSpeaker_;
    const auto known = std::find_if(participants_.begin(), participants_.end(),
                                    [&](const Participant& p) { return p.endpoint == record.endpoint; });
    if (known != participants_.end())
        *known = record;
    else
        participants_.push_back(record);
    rosterChanged();
}

void Jitsi::rosterChanged()
{
    if (callbacks_.onParticipants)
        callbacks_.onParticipants();
}

}  // namespace kvn::jitsi
