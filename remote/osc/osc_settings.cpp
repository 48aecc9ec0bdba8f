/*
 * Turns the stored "osc" object into an OscSettings and back, and reads the address texts it
 * holds. Reading starts from the defaults and copies over only values of the expected JSON type,
 * so one bad key costs that key alone. Lists are kept as raw text and not checked on reading:
 * targets are parsed later through splitHostPort, senders at each check through senderSubnet.
 * Validation and matching of senders share that parser, so they agree on what an entry means.
 */
#include "remote/osc/osc_settings.h"

#include "model/settings_ext.h"
#include "model/store.h"
#include "app/client_address.h"

#include <QHostAddress>

#include <algorithm>
#include <charconv>
#include <optional>

namespace kvn {

OscSettings readOscSettings()
{
    OscSettings s;
    const Json json = settingsExt(Store::instance(), "osc");
    if (!json.is_object())
        return s;
    const auto flag = [&](const char* key, bool& field) {
        if (const auto it = json.find(key); it != json.end() && it->is_boolean())
            field = it->get<bool>();
    };
    const auto number = [&](const char* key, int& field, int lo, int hi) {
        // Clamps as a double before the cast, since converting an out-of-range double to int is
        // undefined: a port of 70000 becomes 65535, a rate of 20.9 becomes 20.
        if (const auto it = json.find(key); it != json.end() && it->is_number())
            field = int(std::clamp<double>(it->get<double>(), lo, hi));
    };
    flag("enabled", s.enabled);
    number("port", s.port, 1, 65535);
    flag("replyToSender", s.replyToSender);
    number("rate", s.rate, 1, 60);
    flag("meters", s.meters);
    flag("inputMeters", s.inputMeters);
    const auto texts = [&](const char* key, std::vector<QString>& field) {
        if (const auto it = json.find(key); it != json.end() && it->is_array())
            for (const Json& t : *it)
                if (t.is_string() && !t.get<std::string>().empty())
                    field.push_back(QString::fromStdString(t.get<std::string>()));
    };
    texts("targets", s.targets);
    texts("allowedSenders", s.allowedSenders);
    return s;
}

void writeOscSettings(const OscSettings& s)
{
    const auto texts = [](const std::vector<QString>& list) {
        // Starts as an array so that an empty list is stored as one and not as null.
        Json out = Json::array();
        for (const QString& t : list)
            out.push_back(t.toStdString());
        return out;
    };
    setSettingsExt(Store::instance(), "osc",
                   Json{{"enabled", s.enabled}, {"port", s.port}, {"targets", texts(s.targets)},
                        {"replyToSender", s.replyToSender}, {"rate", s.rate}, {"meters", s.meters},
                        {"inputMeters", s.inputMeters}, {"allowedSenders", texts(s.allowedSenders)}});
}

bool splitHostPort(const QString& text, QString* host, int* port)
{
    // The last colon lets IPv6 text through: "::1:9000" gives "::1" and 9000. A result of 0 means
    // an empty host, -1 no colon.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const std::string digits = text.mid(colon + 1).toStdString();
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing must reach the end of the text, so "9000x" and "9000 " fail. The outputs are written
    // only on success, and either may be null.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 65535)
        return false;
    if (host)
        *host = text.left(colon);
    if (port)
        *port = value;
    return true;
}

namespace {

// The entry as a subnet (a bare address is one of its full length).
std::optional<std::pair<QHostAddress, int>> senderSubnet(const QString& entry)
{
    const QString text = entry.trimmed();
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0) {
        const std::pair<QHostAddress, int> subnet = QHostAddress::parseSubnet(text);
        // The text before the slash must also be an address by itself; parseSubnet reports failure
        // as a null address with length -1.
        if (QHostAddress(text.left(slash)).isNull() || subnet.first.isNull() || subnet.second < 0)
            return std::nullopt;
        return subnet;
    }
    const QHostAddress address(text);
    if (address.isNull())
        return std::nullopt;
    return std::pair{address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
}

// IPv4-mapped as IPv4, as the LAN rules see addresses.
QHostAddress plain(const QHostAddress& address) { return net::clientAddress(address.toString().toStdString()); }

}  // namespace

bool oscSenderEntryValid(const QString& entry) { return senderSubnet(entry).has_value(); }

bool oscSenderListed(const std::vector<QString>& allowed, const QHostAddress& sender)
{
    const QHostAddress who = plain(sender);
    return std::any_of(allowed.begin(), allowed.end(), [&](const QString& entry) {
        const std::optional<std::pair<QHostAddress, int>> subnet = senderSubnet(entry);
        return subnet && who.isInSubnet(plain(subnet->first), subnet->second);
    });
}

}  // namespace kvn
