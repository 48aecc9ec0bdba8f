#include "remote/http_access.h"

#include "model/control_settings.h"
#include "model/text.h"
#include "platform/tcp_peer_user.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace kvn::net {

namespace {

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

PathForms pathForms(std::string_view requestPath)
{
    PathForms forms;
    std::vector<std::string_view> kept;
    std::string_view rest = requestPath;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part != "..")
            kept.push_back(part);
        else if (kept.empty())
            forms.outside = true;
        else
            kept.pop_back();
    }
    forms.path = "/";
    for (std::size_t i = 0; i < kept.size(); ++i)
        forms.path += std::string(i ? "/" : "") + std::string(kept[i]);
    forms.lower = lower(forms.path);
    if (!kept.empty())
        forms.segment = lower(kept.front());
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

bool loginWaived(const WebSettings& settings, const PathForms& path, bool thisUsersProcess)
{
    const std::string_view segment = path.segment;
    // A file directly under the root, named whole: "/kavren.js/../index.html"
    // is "/index.html" by now and no asset.
    const bool oneSegment = path.lower.size() == segment.size() + 1;
    if (oneSegment && std::any_of(kAssetEndings.begin(), kAssetEndings.end(),
                                  [&](std::string_view e) { return segment.ends_with(e); }))
        return true;
    if (settings.allowLocal && thisUsersProcess)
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

bool localClientIsThisUser(std::string_view clientAddress, int clientPort, std::string_view localAddress,
                           int localPort)
{
    return isLoopbackClient(clientAddress) &&
           tcpPeerIsThisUser({clientAddress, clientPort, localAddress, localPort});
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
