// MTS Link meeting links as an operator pastes them and the service's
// answers as they arrive: any text must parse or fail cleanly, a parsed
// link's url must parse again to itself, and an answer read as JSON must
// merge into participants that all have an id and a name.
#include "meetings/mtslink/mtslink_client.h"
#include "meetings/mtslink/mtslink_link.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kvn::mtslink::Link link;
    if (kvn::mtslink::parseLink(QString::fromUtf8(bytes), link)) {
        kvn::mtslink::Link again;
        if (!kvn::mtslink::parseLink(link.url, again) || again.url != link.url || again.eventId != link.eventId)
            std::abort();
    }
    const kvn::Json json = kvn::Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    (void)kvn::mtslink::eventSessionOf(json);
    (void)kvn::mtslink::guestRefusal(200, json);
    const kvn::mtslink::Roster roster = kvn::mtslink::readRoster(json, json, "1", "k");
    for (const auto& p : roster.participants)
        if (p.id.empty() || p.id == "1" || p.name.empty())
            std::abort();
    return 0;
}
