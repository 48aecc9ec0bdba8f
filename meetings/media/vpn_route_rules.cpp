#include "meetings/media/vpn_route_rules.h"

#include <algorithm>
#include <array>

namespace kvn::telemost {
namespace {

// Checked in this order against the lower-cased name.
constexpr std::array<const char*, 6> kTunnelPrefixes = {"utun", "tun", "tap", "ppp", "wg", "ipsec"};

bool isPhysicalType(QNetworkInterface::InterfaceType type)
{
    return type == QNetworkInterface::Ethernet || type == QNetworkInterface::Wifi;
}

bool usableIpv4(const QHostAddress& address)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
        return false;
    return (address.toIPv4Address() >> 16) != 0xA9FE;  // 169.254.0.0/16
}

}  // namespace

InterfaceFacts factsOf(const QNetworkInterface& interface)
{
    InterfaceFacts facts;
    facts.name = interface.name();
    facts.type = interface.type();
    const auto flags = interface.flags();
    facts.up = flags.testFlag(QNetworkInterface::IsUp);
    facts.running = flags.testFlag(QNetworkInterface::IsRunning);
    facts.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
    facts.pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
    for (const QNetworkAddressEntry& entry : interface.addressEntries())
        facts.addresses.append(entry.ip());
    return facts;
}

bool isTunnel(const InterfaceFacts& interface)
{
    if (interface.type == QNetworkInterface::Virtual || interface.type == QNetworkInterface::Ppp ||
        interface.pointToPoint)
        return true;
    const QString name = interface.name.toLower();
    return std::any_of(kTunnelPrefixes.begin(), kTunnelPrefixes.end(),
                       [&](const char* prefix) { return name.startsWith(QLatin1String(prefix)); });
}

std::string bypassAddressFor(const QList<InterfaceFacts>& interfaces, const QHostAddress& local)
{
    bool tunnelled = false;
    for (const InterfaceFacts& interface : interfaces)
        if (interface.addresses.contains(local) && isTunnel(interface))
            tunnelled = true;
    if (!tunnelled)
        return {};
    for (const InterfaceFacts& interface : interfaces) {
        if (isTunnel(interface) || !interface.up || !interface.running || interface.loopback ||
            !isPhysicalType(interface.type))
            continue;
        for (const QHostAddress& address : interface.addresses)
            if (usableIpv4(address))
                return address.toString().toStdString();
    }
    return {};
}

}  // namespace kvn::telemost
