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
    const kvn::mtslink::MediaAnswer& answer = parsed.answer;
    const std::string sdp = "\r\n" + answer.sdp;
    for (std::size_t at = sdp.find("\r\na=candidate:"); at != std::string::npos; at = sdp.find("\r\na=candidate:", at + 2)) {
        std::string line = sdp.substr(at + 2, sdp.find("\r\n", at + 2) - at - 2);
        for (char& c : line)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (line.find(" TCP ") != std::string::npos)
            std::abort();
    }
    (void)kvn::mtslink::mungeOffer(text);
    return 0;
}
