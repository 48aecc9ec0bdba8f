// MTS Link meeting links as an operator pastes them and the service's
// answers as they arrive: any text must parse or fail cleanly, a parsed
// link's url must parse again to itself, an answer read as JSON must
// merge into participants that all have an id and a name, and a media
// answer read as SDP keeps no TCP candidate.
#include "meetings/mtslink/mtslink_client.h"
#include "meetings/mtslink/mtslink_link.h"
#include "meetings/mtslink/mtslink_sdp.h"
#include "model/json.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cctype>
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
    const kvn::Json json = kvn::tryParseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    (void)kvn::mtslink::eventSessionOf(json);
    (void)kvn::mtslink::guestRefusal(200, json);
    const kvn::mtslink::Roster roster = kvn::mtslink::readRoster(json, json, "1", "k");
    for (const auto& p : roster.participants)
        if (p.id.empty() || p.id == "1" || p.name.empty())
            std::abort();
    const std::string text = bytes.toStdString();
    const kvn::mtslink::ParsedAnswer parsed = kvn::mtslink::parseAnswer(text, 3478);
    if (!parsed.description && parsed.error.empty())
        std::abort();
    if (parsed.description) {
        const kvn::rtc::Description& answer = *parsed.description;
        for (const kvn::rtc::Candidate& candidate : answer.candidates())
            if (candidate.transportType() != kvn::rtc::Candidate::TransportType::Udp ||
                (candidate.address() != "127.0.0.1" || candidate.port() != 3478))
                std::abort();  // a TCP candidate kept, or one past the proxy
        (void)kvn::mtslink::mungeOffer(answer).generateSdp();
    }
    return 0;
}
