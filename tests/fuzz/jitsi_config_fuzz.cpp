// A Jitsi Meet server's config.js, from any bytes (any host a link names
// answers it): the join information read from it for a fixed link, and
// the link grammar over the same text. Nothing may crash; the join
// information always names its domains, the conference is the room in
// lower case, its WebSocket address (none when the text names one that is
// no address: the link then fails as no Jitsi Meet server) asks for the
// room, and a link that parses normalises to one that parses to the same
// host and room.
#include "meetings/jitsi/link_resolution.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::jitsi;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const JoinInfo info = joinInfoFromConfig(QStringLiteral("meet.example.org"), QStringLiteral("TeamRoom"), text);
    if (info.domain.isEmpty() || info.mucDomain.isEmpty() || info.focus.isEmpty() || info.conference != "teamroom" ||
        (!info.websocketUrl.isEmpty() && !info.websocketUrl.toString().contains(QLatin1String("room=teamroom"))))
        std::abort();
    QString host, room;
    if (parseLink(text, host, room)) {
        QString again, againRoom;
        if (!parseLink(normalizeLink(text), again, againRoom) || again != host || againRoom != room)
            std::abort();
    }
    return 0;
}
