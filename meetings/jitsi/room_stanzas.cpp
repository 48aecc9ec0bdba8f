#include "meetings/jitsi/room_stanzas.h"

#include "meetings/jitsi/namespaces.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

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

// The sources a SourceInfo text announces, into the record and its map.
void readSources(const QString& text, RoomPresence& out)
{
    Participant& record = out.participant;
    std::map<std::string, bool>& sources = out.videoSources.emplace();
    Json info;
    try {
        info = parseJson(text.toStdString());
    } catch (const std::exception&) {
        return;
    }
    if (!info.is_object())
        return;
    const std::string video = record.endpoint + "-v";
    bool anyDesktop = false;  // some video source says it is a screen share
    for (const auto& [key, value] : info.items())
        anyDesktop |= key.starts_with(video) && videoTypeOf(value) == "desktop";
    for (const auto& [key, value] : info.items()) {
        const bool muted = mutedIn(value);
        if (key == record.endpoint + "-a0") {
            record.audio = !muted;
        } else if (key.starts_with(video)) {
            const std::string own = videoTypeOf(value);
            const bool desktop = !own.empty() ? own == "desktop" : !anyDesktop && key != record.endpoint + "-v0";
            sources[key] = desktop;
            (desktop ? record.share : record.video) |= !muted;
        }
    }
}

}  // namespace

IqAnswer iqAnswer(const Xml& stanza)
{
    if (stanza.name != QLatin1String("iq"))
        return IqAnswer::None;
    if (stanza.child(QStringLiteral("jingle")))
        return IqAnswer::Jingle;
    const QString type = stanza.attr(QStringLiteral("type"));
    const bool get = type == QLatin1String("get");
    if (get && stanza.child(QStringLiteral("ping")))
        return IqAnswer::Result;
    const Xml* query = stanza.child(QStringLiteral("query"));
    if (get && query && query->attr(QStringLiteral("xmlns")) == ns::kDiscoInfo)
        return IqAnswer::Disco;
    return get || type == QLatin1String("set") ? IqAnswer::Unavailable : IqAnswer::None;
}

RoomPresence readPresence(const Xml& presence, const QString& roomJid, const QString& nick)
{
    RoomPresence out;
    const QString from = presence.attr(QStringLiteral("from"));
    const QString prefix = roomJid + QLatin1Char('/');
    if (roomJid.isEmpty() || !from.startsWith(prefix))
        return out;
    const QString occupant = from.mid(prefix.size());
    // An address with no occupant's nickname names nobody the roster could show.
    if (occupant.isEmpty() || occupant == QLatin1String("focus"))
        return out;
    const QString type = presence.attr(QStringLiteral("type"));
    if (occupant == nick) {
        if (type != QLatin1String("error"))
            return out;  // the room's echo of the own presence
        out.kind = RoomPresence::Kind::Refused;
        out.reason = "Kavren was not let into the room";
        if (const Xml* error = presence.child(QStringLiteral("error")))
            if (const Xml* text = error->child(QStringLiteral("text")))
                out.reason += ": " + text->text.toStdString();
        return out;
    }
    Participant& record = out.participant;
    record.endpoint = occupant.toStdString();
    if (type == QLatin1String("unavailable")) {
        out.kind = RoomPresence::Kind::Left;
        return out;
    }
    out.kind = RoomPresence::Kind::Present;
    const Xml* nickElement = presence.child(QStringLiteral("nick"));
    record.name = nickElement && !nickElement->text.isEmpty() ? nickElement->text.toStdString() : record.endpoint;
    if (const Xml* info = presence.child(QStringLiteral("SourceInfo")))
        readSources(info->text, out);
    return out;
}

}  // namespace kvn::jitsi
