/*
 * Lists the machine's IPv4 addresses on interfaces that are up and running, without loopback and
 * link-local ones.
 */
#include "meetings/call/call.h"

#include <QNetworkInterface>

namespace kvn::call {

QStringList localAddresses()
{
    QStringList out;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // An interface can be up without running, for example with its cable unplugged, so both
        // flags are tested.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
                continue;
            out << address.toString();
        }
    }
    return out;
}

}  // namespace kvn::call
