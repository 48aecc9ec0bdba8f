#pragma once
// Facts about this machine that the settings pages show, and the option
// tables as combo items. GUI thread.
#include "model/option_tables.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvn {

// The graphics adapter the program draws with, asked of the process GPU the
// first time one exists; "Unknown" when there is none yet (kept from then on).
QString graphicsAdapterName();

// This machine's IPv4 addresses that are not loopback, in the system's
// order; "127.0.0.1" alone when there is none.
QStringList localIpv4Addresses();
// The same over a list of addresses, in its order.
QStringList localIpv4Addresses(const QList<QHostAddress>& all);

// Every row of `table`, in order.
QStringList optionRows(OptionTable table);

// The operating system's family as the About page names it.
inline constexpr const char* kPlatformName = "Linux";

}  // namespace kvn
