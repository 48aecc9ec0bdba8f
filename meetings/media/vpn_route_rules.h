#pragma once
// The decisions of the media route past a VPN over plain interface facts,
// so that they can be read apart from the machine's own interfaces.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>

#include <string>

namespace kvn::telemost {

struct InterfaceFacts {
    QString name;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool pointToPoint = false;
    QList<QHostAddress> addresses;  // in the system's order
};

InterfaceFacts factsOf(const QNetworkInterface& interface);

bool isTunnel(const InterfaceFacts& interface);

// The route is tunnelled when any interface holding `local` is a tunnel;
// then the first qualifying adapter's first usable IPv4 address, else "".
std::string bypassAddressFor(const QList<InterfaceFacts>& interfaces, const QHostAddress& local);

}  // namespace kvn::telemost
