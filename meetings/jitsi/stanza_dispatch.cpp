// What the session does with the stanzas the XMPP client passes on: pings,
// service discovery and unknown requests are answered, Jingle is
// acknowledged, and the room's presences keep the roster.
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/namespaces.h"
#include "meetings/jitsi/xmpp.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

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

// A SourceInfo member's "muted": true only for a boolean true.
bool mutedIn(const Json& value)
{
    if (!value.is_object())
        return false;
    const auto muted = value.find("muted");
    return muted != value.end() && muted->is_boolean() && muted->get<bool>();
}

// A SourceInfo member's "videoType" when it is a non-empty string.
std::string videoTypeOf(const Json& value)
{
    if (!value.is_object())
        return {};
    const auto type = value.find("videoType");
    return type != value.end() && type->is_string() ? type->get<std::string>() : std::string();
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

void Jitsi::handleStanza(const Xml& stanza)
{
    if (!xmpp_)
        return;
    if (stanza.name == QLatin1String("presence")) {
        handlePresence(stanza);
        return;
    }
    if (stanza.name != QLatin1String("iq"))
        return;
    const QString type = stanza.attr(QStringLiteral("type"));
    if (const Xml* jingle = stanza.child(QStringLiteral("jingle"))) {
        xmpp_->sendResult(stanza);
        onJingle(stanza, *jingle);
        return;
    }
    const bool get = type == QLatin1String("get");
    if (get && stanza.child(QStringLiteral("ping"))) {
        xmpp_->sendResult(stanza);
        return;
    }
    const Xml* query = stanza.child(QStringLiteral("query"));
    if (get && query && query->attr(QStringLiteral("xmlns")) == ns::kDiscoInfo) {
        xmpp_->send(discoAnswer(stanza));
        return;
    }
    if (get || type == QLatin1String("set"))
        xmpp_->send(unavailableAnswer(stanza));
}

// The media session that answers an offer is started elsewhere; without
// it the offer stays unanswered and the attempt stays connecting.
void Jitsi::onJingle(const Xml&, const Xml&) {}

void Jitsi::handlePresence(const Xml& presence)
{
    const QString from = presence.attr(QStringLiteral("from"));
    const QString prefix = roomJid_ + QLatin1Char('/');
    if (roomJid_.isEmpty() || !from.startsWith(prefix))
        return;
    const QString occupant = from.mid(prefix.size());
    if (occupant == QLatin1String("focus"))
        return;
    const QString type = presence.attr(QStringLiteral("type"));
    if (occupant == nick_) {
        if (type != QLatin1String("error"))
            return;  // the room's echo of the own presence
        std::string reason = "Kavren was not let into the room";
        if (const Xml* error = presence.child(QStringLiteral("error")))
            if (const Xml* text = error->child(QStringLiteral("text")))
                reason += ": " + text->text.toStdString();
        fail(reason);
        return;
    }
    const std::string endpoint = occupant.toStdString();
    if (type == QLatin1String("unavailable")) {
        std::erase_if(participants_, [&](const Participant& p) { return p.endpoint == endpoint; });
        rosterChanged();
        return;
    }
    Participant record;
    record.endpoint = endpoint;
    const Xml* nick = presence.child(QStringLiteral("nick"));
    record.name = nick && !nick->text.isEmpty() ? nick->text.toStdString() : endpoint;
    if (const Xml* info = presence.child(QStringLiteral("SourceInfo"))) {
        const std::string video = endpoint + "-v";
        std::erase_if(sourceTypes_, [&](const auto& entry) { return startsWith(entry.first, video); });
        Json sources;
        try {
            sources = parseJson(info->text.toStdString());
        } catch (const std::exception&) {
            sources = nullptr;
        }
        if (sources.is_object()) {
            bool anyDesktop = false;  // some video source says it is a screen share
            for (const auto& [key, value] : sources.items())
                anyDesktop |= startsWith(key, video) && videoTypeOf(value) == "desktop";
            for (const auto& [key, value] : sources.items()) {
                const bool muted = mutedIn(value);
                if (key == endpoint + "-a0") {
                    record.audio = !muted;
                } else if (startsWith(key, video)) {
                    const std::string own = videoTypeOf(value);
                    const bool desktop = !own.empty() ? own == "desktop" : !anyDesktop && key != endpoint + "-v0";
                    sourceTypes_[key] = desktop;
                    (desktop ? record.share : record.video) |= !muted;
                }
            }
        }
    }
    record.talking = endpoint == dominantSpeaker_;
    const auto known = std::find_if(participants_.begin(), participants_.end(),
                                    [&](const Participant& p) { return p.endpoint == endpoint; });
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
