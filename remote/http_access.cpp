#include "remote/http_access.h"

#include "model/control_settings.h"
#include "model/text.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace kvn::net {

namespace {

using Subnet = std::pair<QHostAddress, int>;

const std::array<Subnet, 8>& lanSubnets()
{
    static const std::array<Subnet, 8> subnets{
        QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("::1/128")),
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("169.254.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("fe80::/10")),
        QHostAddress::parseSubnet(QStringLiteral("fc00::/7")),
    };
    return subnets;
}

const std::map<std::string, std::string, std::less<>>& pageTable()
{
    static const std::map<std::string, std::string, std::less<>> table{
        {"", "controller"},          {"index.html", "controller"}, {"statejson", "controller"},
        {"tallyupdate", "tally"},    {"titlesjson", "titles"},     {"shortcutsjson", "shortcuts"},
        {"snapshot.jpg", "controller"}, {"livelan", "livelan"},
    };
    return table;
}

constexpr std::array<std::string_view, 8> kAssetEndings{".css", ".js", ".svg", ".ico", ".png", ".map", ".woff", ".woff2"};

// Equal texts, compared in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b)
{
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

}  // namespace

QHostAddress clientAddress(std::string_view text)
{
    QHostAddress address;
    if (!address.setAddress(QString::fromUtf8(text.data(), qsizetype(text.size()))))
        return {};
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QHostAddress(v4);
    return address;
}

bool isLanClient(std::string_view text)
{
    const QHostAddress address = clientAddress(text);
    if (address.isNull())
        return false;
    const auto& subnets = lanSubnets();
    return std::any_of(subnets.begin(), subnets.end(), [&](const Subnet& s) { return address.isInSubnet(s); });
}

bool isLoopbackClient(std::string_view text)
{
    const QHostAddress address = clientAddress(text);
    return !address.isNull() && address.isLoopback();
}

PathForms pathForms(std::string_view requestPath)
{
    PathForms forms;
    forms.path = requestPath.empty() ? std::string("/") : std::string(requestPath);
    while (forms.path.size() > 1 && forms.path.back() == '/')
        forms.path.pop_back();
    forms.lower = lower(forms.path);
    if (forms.lower != "/") {
        const std::size_t end = forms.lower.find('/', 1);
        forms.segment = forms.lower.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return forms;
}

std::string pageName(std::string_view segment)
{
    const auto& table = pageTable();
    if (const auto it = table.find(segment); it != table.end())
        return it->second;
    if (segment.ends_with(".html"))
        segment.remove_suffix(5);
    return std::string(segment);
}

bool loginWaived(const WebSettings& settings, const PathForms& path, std::string_view client)
{
    const std::string_view segment = path.segment;
    if (std::any_of(kAssetEndings.begin(), kAssetEndings.end(), [&](std::string_view e) { return segment.ends_with(e); }))
        return true;
    if (settings.allowLocal && isLoopbackClient(client))
        return true;
    const auto open = [&](std::string_view page) {
        return std::any_of(settings.allowWithoutLogin.begin(), settings.allowWithoutLogin.end(),
                           [&](const std::string& entry) { return lower(entry) == page; });
    };
    if (open(pageName(segment)))
        return true;
    // Pages that are open may read the data they show.
    if (segment == "statejson")
        return open("tally") || open("titles") || open("shortcuts") || open("livelan") || open("telestrator");
    if (segment == "snapshot.jpg" || segment == "shortcutsjson")
        return open("telestrator");
    return false;
}

bool basicCredentialsMatch(const WebSettings& settings, std::string_view authorization)
{
    if (authorization.size() < 6 || lower(authorization.substr(0, 6)) != "basic ")
        return false;
    const std::string_view encoded = authorization.substr(6);
    const QByteArray decoded =
        QByteArray::fromBase64(QByteArray::fromRawData(encoded.data(), qsizetype(encoded.size())));
    const qsizetype colon = decoded.indexOf(':');
    if (colon < 0)
        return false;
    const std::string_view user(decoded.constData(), std::size_t(colon));
    const std::string_view password(decoded.constData() + colon + 1, std::size_t(decoded.size() - colon - 1));
    const bool userMatches = sameSecret(user, settings.username);
    const bool passwordMatches = sameSecret(password, settings.password);
    return userMatches && passwordMatches;
}

}  // namespace kvn::net
