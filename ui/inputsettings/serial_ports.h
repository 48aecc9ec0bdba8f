#pragma once
// The serial ports the Tally Lights tab offers: the system's list (Qt
// Serial Port), or a list a test installs in its place. GUI thread.
#include <QStringList>

#include <functional>

namespace kvn {

// The port names in the order the system lists them.
QStringList serialPortNames();
// Lists ports with `lister` from now on; an empty function goes back to the
// system's list.
void setSerialPortLister(std::function<QStringList()> lister);

}  // namespace kvn
