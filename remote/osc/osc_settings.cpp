#include "remote/osc/osc_settings.h"

#include "model/settings_ext.h"
#include "model/store.h"

#include <algorithm>
#include <charconv>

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
        if (const auto it = json.find(key); it != json.end() && it->is_number())
            field = int(std::clamp<double>(it->get<double>(), lo, hi));
    };
    flag("enabled", s.enabled);
    number("port", s.port, 1, 65535);
    flag("replyToSender", s.replyToSender);
    number("rate", s.rate, 1, 60);
    flag("meters", s.meters);
    flag("inputMeters", s.inputMeters);
    if (const auto it = json.find("targets"); it != json.end() && it->is_array())
        for (const Json& t : *it)
            if (t.is_string() && !t.get<std::string>().empty())
                s.targets.push_back(QString::fromStdString(t.get<std::string>()));
    return s;
}

void writeOscSettings(const OscSettings& s)
{
    Json targets = Json::array();
    for (const QString& t : s.targets)
        targets.push_back(t.toStdString());
    setSettingsExt(Store::instance(), "osc",
                   Json{{"enabled", s.enabled}, {"port", s.port}, {"targets", targets},
                        {"replyToSender", s.replyToSender}, {"rate", s.rate}, {"meters", s.meters},
                        {"inputMeters", s.inputMeters}});
}

bool splitHostPort(const QString& text, QString* host, int* port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const std::string digits = text.mid(colon + 1).toStdString();
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 65535)
        return false;
    if (host)
        *host = text.left(colon);
    if (port)
        *port = value;
    return true;
}

}  // namespace kvn
