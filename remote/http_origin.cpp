/*
 * Decides whether a web request comes from the program's own page, an allowed site or elsewhere,
 * and whether its Host names this machine. originVerdict takes the strongest evidence present,
 * first Origin, then Referer, then the browser's fetch metadata, and judge compares a named origin
 * with the request's host and the settings. acceptedHost is a separate check on the Host alone.
 * Both rely on normalisedOrigin, so that different spellings of one origin compare equal.
 */
#include "remote/http_origin.h"

#include "model/control_settings.h"
#include "model/text.h"
#include "remote/http_head.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QString>

namespace kvn::net {

namespace {

// "scheme://authority" of a URL (a Referer), or empty.
std::string urlOrigin(std::string_view url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    // Without a path the result is npos, and substr then keeps the whole URL.
    const std::size_t end = url.find_first_of("/?#", scheme + 3);
    return std::string(url.substr(0, end));
}

// Expects `origin` already normalised, and normalises only the entries. Called with "*" as the
// origin, it is true only if the settings hold "*" itself, as no normalised entry can equal that.
bool listed(const WebSettings& settings, const std::string& origin)
{
    for (const std::string& entry : settings.allowedOrigins) {
        const std::string text(trimmed(entry));
        if (text == "*" || (text == "null" && origin == "null"))
            return true;
        if (const std::optional<std::string> allowed = normalisedOrigin(text); allowed && *allowed == origin)
            return true;
    }
    return false;
}

bool own(const std::string& origin, std::string_view host)
{
    if (host.empty())
        return false;
    for (const char* scheme : {"http://", "https://"})
        if (normalisedOrigin(scheme + std::string(host)) == origin)
            return true;
    return false;
}

OriginVerdict judge(const WebSettings& settings, const std::string& origin, std::string_view host)
{
    if (origin != "null") {
        const std::optional<std::string> named = normalisedOrigin(origin);
        if (named && own(*named, host))
            return OriginVerdict::Own;
        if (named)
            return listed(settings, *named) ? OriginVerdict::Allowed : OriginVerdict::Refused;
    }
    // Reached by "null" and by text that is no http or https origin; a "*" entry admits either, a
    // "null" entry only the first.
    return listed(settings, origin) ? OriginVerdict::Allowed : OriginVerdict::Refused;
}

std::string_view hostPart(std::string_view host)
{
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        return close == std::string_view::npos ? host : host.substr(1, close - 1);
    }
    const std::size_t colon = host.find(':');
    return host.substr(0, colon);
}

}  // namespace

std::optional<std::string> normalisedOrigin(std::string_view text)
{
    std::string origin = lower(trimmed(text));
    if (origin.ends_with('/'))
        origin.pop_back();
    std::string scheme;
    for (const char* s : {"http://", "https://"})
        if (origin.starts_with(s))
            scheme = s;
    if (scheme.empty())
        return std::nullopt;
    const std::string authority = origin.substr(scheme.size());
    if (authority.empty() || authority.find_first_of("/?#@ \\") != std::string::npos)
        return std::nullopt;
    const std::string defaultPort = scheme == "http://" ? ":80" : ":443";
    if (authority.ends_with(defaultPort) && authority.size() > defaultPort.size())
        origin.resize(origin.size() - defaultPort.size());
    return origin;
}

OriginVerdict originVerdict(const WebSettings& settings, const RequestOrigin& request, bool useReferer)
{
    if (!request.origin.empty())
        return judge(settings, request.origin, request.host);
    if (!useReferer)
        return OriginVerdict::NoPage;
    if (const std::string referer = urlOrigin(request.referer); !referer.empty())
        return judge(settings, referer, request.host);
    // The browser says the page is foreign but not which one it is, so no single entry can match
    // and only "*" admits it.
    if (request.fetchSite == "cross-site" || request.fetchSite == "same-site")
        return listed(settings, "*") ? OriginVerdict::Allowed : OriginVerdict::Refused;
    // Neither a page's script nor another site can write these two: the
    // browser's own word that the page is ours, and our pages' header,
    // which only a same-origin request carries.
    if (request.fetchSite == "same-origin" || request.ownPageHeader)
        return OriginVerdict::Own;
    // These signs point to a browser without showing whose page it was, hence a verdict apart from
    // Refused.
    if (request.fetchMetadata || !request.referer.empty() || browserUserAgent(request.userAgent))
        return listed(settings, "*") ? OriginVerdict::Allowed : OriginVerdict::Unproven;
    return OriginVerdict::NoPage;
}

bool browserUserAgent(std::string_view userAgent)
{
    return lower(trimmed(userAgent).substr(0, 8)) == "mozilla/";
}

// Gives the origin as it was sent, not normalised, and follows the order of originVerdict.
std::string pageOrigin(const RequestOrigin& request, bool useReferer)
{
    if (!request.origin.empty())
        return request.origin;
    if (useReferer && !urlOrigin(request.referer).empty())
        return urlOrigin(request.referer);
    return "another site";
}

bool acceptedHost(const WebSettings& settings, std::string_view host)
{
    // Only a host and a port: a Host with user information, a percent
    // escape or a NUL names something else to each reader.
    if (!plainAuthority(host))
        return false;
    std::string name = lower(hostPart(host));
    if (name.size() > 1 && name.back() == '.')
        name.pop_back();  // the root's dot: "localhost." is "localhost"
    if (name.empty())
        return false;
    // hostPart has removed the brackets, so an IPv6 address parses here as an IPv4 one does.
    if (!QHostAddress(QString::fromStdString(name)).isNull())
        return true;
    // "localhost" alone: a name under it ("evil.localhost") is one a page
    // can be given as easily as any other.
    if (name == "localhost")
        return true;
    const QString machine = QHostInfo::localHostName().toLower();
    const QString domain = QHostInfo::localDomainName().toLower();
    const QString given = QString::fromStdString(name);
    if (!machine.isEmpty() && (given == machine || given == machine + QLatin1String(".local") ||
                               (!domain.isEmpty() && given == machine + QLatin1Char('.') + domain)))
        return true;
    // Compares hosts only, so an entry's scheme and port do not matter. "*" has no normalised form
    // and therefore admits no Host here.
    for (const std::string& entry : settings.allowedOrigins)
        if (const std::optional<std::string> allowed = normalisedOrigin(entry);
            allowed && lower(hostPart(allowed->substr(allowed->find("://") + 3))) == name)
            return true;
    return false;
}

}  // namespace kvn::net
