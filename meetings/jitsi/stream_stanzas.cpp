#include "meetings/jitsi/stream_stanzas.h"

namespace kvn::jitsi {

StreamStanza streamStanza(const Xml& stanza)
{
    static const std::pair<QLatin1String, StreamStanza> kStreamLevel[] = {
        {QLatin1String("open"), StreamStanza::Open},
        {QLatin1String("close"), StreamStanza::Close},
        {QLatin1String("features"), StreamStanza::Features},
        {QLatin1String("stream:features"), StreamStanza::Features},
        {QLatin1String("success"), StreamStanza::Success},
        {QLatin1String("failure"), StreamStanza::Failure},
    };
    for (const auto& [name, kind] : kStreamLevel)
        if (stanza.name == name)
            return kind;
    const QString type = stanza.attr(QStringLiteral("type"));
    if (stanza.name == QLatin1String("iq") && (type == QLatin1String("result") || type == QLatin1String("error")))
        return StreamStanza::Reply;
    return StreamStanza::Other;
}

QString boundJid(const Xml& reply)
{
    if (const Xml* bind = reply.child(QStringLiteral("bind")))
        if (const Xml* jid = bind->child(QStringLiteral("jid")))
            return jid->text;
    return {};
}

}  // namespace kvn::jitsi
