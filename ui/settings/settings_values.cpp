/*
 * Gathers display values for the settings pages: the graphics adapter's name, which is kept after
 * the first call, the machine's IPv4 addresses, and option tables turned into string lists.
 */
#include "ui/settings/settings_values.h"

#include "render/gpu.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace kvn {

QString graphicsAdapterName()
{
    static QString name;
    if (name.isEmpty()) {
        if (const Gpu* gpu = Gpu::instance())
            name = QString::fromStdString(gpu->rendererName());
        // Also covers a GPU that reports an empty name.
        if (name.isEmpty())
            name = QStringLiteral("Unknown");
    }
    return name;
}

QStringList localIpv4Addresses() { return localIpv4Addresses(QNetworkInterface::allAddresses()); }

QStringList localIpv4Addresses(const QList<QHostAddress>& all)
{
    QStringList addresses;
    // IPv6 and loopback addresses are both left out; the fallback below keeps the list from ever
    // being empty.
    for (const QHostAddress& address : all)
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            addresses << address.toString();
    if (addresses.isEmpty())
        addresses << QStringLiteral("127.0.0.1");
    return addresses;
}

QStringList optionRows(OptionTable table)
{
    QStringList rows;
    // The length is passed because a string_view need not end in a null character.
    for (std::string_view row : table)
        rows << QString::fromUtf8(row.data(), qsizetype(row.size()));
    return rows;
}

}  // namespace kvn
