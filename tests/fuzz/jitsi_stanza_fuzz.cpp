// What a Jitsi server sends on the XMPP stream, from any bytes: one stanza
// read as XML, taken by the stream (login steps, replies, the bound
// address) and, when it is the session's, by the session (the answer an
// iq gets, what a room presence says). Nothing may crash or throw; an
// occupant the roster takes has an endpoint and a name, its video
// sources are its own, and a refusal says why.
#include "meetings/jitsi/room_stanzas.h"
#include "meetings/jitsi/stream_stanzas.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::jitsi;
    Xml stanza;
    if (!parseXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), stanza))
        return 0;
    const StreamStanza kind = streamStanza(stanza);
    if (kind == StreamStanza::Reply)
        (void)boundJid(stanza);
    if (kind != StreamStanza::Other)
        return 0;
    if (stanza.name != QLatin1String("presence")) {
        if (iqAnswer(stanza) == IqAnswer::Jingle && !stanza.child(QStringLiteral("jingle")))
            std::abort();
        return 0;
    }
    const RoomPresence presence =
        readPresence(stanza, QStringLiteral("room@conference.meet.test"), QStringLiteral("kavren1a"));
    const Participant& p = presence.participant;
    switch (presence.kind) {
    case RoomPresence::Kind::Refused:
        if (presence.reason.empty())
            std::abort();
        break;
    case RoomPresence::Kind::Left:
    case RoomPresence::Kind::Present:
        if (p.endpoint.empty() || (presence.kind == RoomPresence::Kind::Present && p.name.empty()))
            std::abort();
        if (presence.videoSources)
            for (const auto& [name, desktop] : *presence.videoSources)
                if (!name.starts_with(p.endpoint + "-v"))
                    std::abort();
        break;
    case RoomPresence::Kind::Ignored:
        break;
    }
    return 0;
}
