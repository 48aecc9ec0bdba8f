/*
 * Turns the proxy in the settings into command-line switches for the web engine and adds them to
 * its environment variable. browserProxySwitches checks type, host and port and gives an empty
 * text when one does not fit; applyBrowserProxy logs a warning if there is one and then leaves the
 * variable untouched. The order matters: the engine must find the variable set before it starts.
 */
#include "app/browser_proxy.h"

#include "app/log.h"

#include <QHostAddress>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {
const char* const kProxyTypes[] = {"http", "https", "socks4", "socks5"};

// The match is exact and case-sensitive: "HTTP" is no known type.
bool isProxyType(const std::string& type)
{
    for (const char* known : kProxyTypes)
        if (type == known)
            return true;
    return false;
}

bool isHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// The host as it goes into the switch: a host name or IPv4 literal as it is,
// an IPv6 literal in brackets; empty when it is neither (it would otherwise
// reach the web engine's command line unchecked).
QString proxyHostText(const std::string& host)
{
    // front() needs a host that is not empty, which the caller has checked. With no space or
    // leading dash let through, the host cannot add a switch of its own.
    if (host.size() <= 253 && host.front() != '-' &&
        std::all_of(host.begin(), host.end(), isHostNameChar))
        return QString::fromStdString(host);
    QString literal = QString::fromStdString(host);
    // Brackets are taken off first, so "::1" and "[::1]" both come out as "[::1]".
    if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']')))
        literal = literal.mid(1, literal.size() - 2);
    QHostAddress address;
    // setAddress also takes a scope such as "%eth0", so a percent sign is refused beforehand.
    if (!literal.contains(QLatin1Char('%')) && address.setAddress(literal) &&
        address.protocol() == QAbstractSocket::IPv6Protocol)
        return QLatin1Char('[') + literal + QLatin1Char(']');
    return {};
}
}  // namespace

QString browserProxySwitches(const Json& settingsExt, QString* warning)
{
    if (!settingsExt.is_object())
        return {};
    const auto browser = settingsExt.find("browser");
    if (browser == settingsExt.end() || !browser->is_object())
        return {};
    const auto proxy = browser->find("proxy");
    if (proxy == browser->end() || !proxy->is_object())
        return {};
    // Read as Json, not as the wanted type, so a value of the wrong type ends at the check below
    // instead of throwing.
    const Json type = proxy->value("type", Json("none"));
    const Json host = proxy->value("host", Json(""));
    const Json port = proxy->value("port", Json(0));
    if (!type.is_string() || !host.is_string() || !port.is_number_integer())
        return {};
    const std::string& typeText = type.get_ref<const std::string&>();
    const std::string& hostText = host.get_ref<const std::string&>();
    // Kept at 64 bits until the range check; cut to 16 bits, 65616 would pass as port 80.
    const auto portNumber = port.get<std::int64_t>();
    if (!isProxyType(typeText) || hostText.empty() || portNumber <= 0 || portNumber > 65535)
        return {};
    const QString safeHost = proxyHostText(hostText);
    if (safeHost.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("Browser proxy ignored: the host is neither a host name nor an IP address");
        return {};
    }
    // The <local> entry lets plain host names without a dot go past the proxy.
    return QStringLiteral("--proxy-server=%1://%2:%3 --proxy-bypass-list=<local>")
        .arg(QString::fromStdString(typeText), safeHost, QString::number(portNumber));
}

QByteArray appendChromiumFlags(const QByteArray& flags, const QString& switches)
{
    if (switches.isEmpty())
        return flags;
    return flags.isEmpty() ? switches.toUtf8() : flags + ' ' + switches.toUtf8();
}

void applyBrowserProxy(const Json& settingsExt)
{
    QString warning;
    const QString switches = browserProxySwitches(settingsExt, &warning);
    if (!warning.isEmpty())
        logWarning(warning);
    if (switches.isEmpty())
        return;
    // Flags already in the variable stay in front; a second call would append the switches again.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", appendChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), switches));
}

}  // namespace kvn
