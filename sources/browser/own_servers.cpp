/*
 * Tells whether a URL leads back to this machine on one of the given ports. The port is compared
 * first, so the interfaces are listed only for a URL whose port already matches. The host is then
 * tried as a name and, failing that, as a literal address.
 */
#include "sources/browser/own_servers.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <algorithm>

namespace kvn {

namespace {

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return url.port(443);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return url.port(80);
    if (scheme == QLatin1String("ftp"))
        return url.port(21);
    return url.port(-1);
}

bool isThisMachinesAddress(QHostAddress address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4) ||
        address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    // Scopes are dropped on both sides, so fe80::1%eth0 and fe80::1 compare equal.
    address.setScopeId({});
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&](QHostAddress each) {
        each.setScopeId({});
        return each.isEqual(address, QHostAddress::TolerantConversion);
    });
}

}  // namespace

bool namesThisMachine(const QString& host)
{
    QString name = host.toLower();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    const QString machine = QHostInfo::localHostName().toLower();
    // The dot keeps whole labels together: for a machine "box", "box.lan" matches and "boxer" does
    // not.
    if (!machine.isEmpty() && (name == machine || name.startsWith(machine + QLatin1Char('.'))))
        return true;
    const QHostAddress address(name);
    return !address.isNull() && isThisMachinesAddress(address);
}

bool reachesOwnServer(const QUrl& url, const std::vector<int>& ports)
{
    const int port = effectivePort(url);
    return port > 0 && std::find(ports.begin(), ports.end(), port) != ports.end() && namesThisMachine(url.host());
}

}  // namespace kvn
