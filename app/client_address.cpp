/*
 * Parses client address text once, in clientAddress, and answers every question from that result.
 * An IPv4-mapped address is therefore judged and grouped like the IPv4 address inside it.
 */
#include "app/client_address.h"

#include <QString>
#include <algorithm>
#include <array>
#include <utility>

namespace kvn::net {

namespace {

using Subnet = std::pair<QHostAddress, int>;

const std::array<Subnet, 8>& lanSubnets()
{
    // Parsed on the first call only; C++ makes this initialisation thread-safe.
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
    // Text that does not parse is never LAN.
    if (address.isNull())
        return false;
    const auto& subnets = lanSubnets();
    return std::any_of(subnets.begin(), subnets.end(), [&](const Subnet& s) { return address.isInSubnet(s); });
}

std::string clientGroup(std::string_view text)
{
    const QHostAddress address = clientAddress(text);
    // Each distinct text that does not parse forms a group of its own.
    if (address.isNull())
        return std::string(text);
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return QHostAddress(address.toIPv4Address() & 0xFFFFFF00u).toString().toStdString() + "/24";
    Q_IPV6ADDR bytes = address.toIPv6Address();
    // Keeps the first 8 of 16 bytes, the /64 prefix; rebuilding from bytes also drops a scope id.
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes).toString().toStdString() + "/64";
}

bool isLoopbackClient(std::string_view text)
{
    const QHostAddress address = clientAddress(text);
    return !address.isNull() && address.isLoopback();
}

}  // namespace kvn::net
