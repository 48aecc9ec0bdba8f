/*
 * Returns the serial port names from an installed function if there is one, else from Qt. Both
 * public functions share one static function object, so an installed lister stays in force until
 * replaced.
 */
#include "ui/inputsettings/serial_ports.h"

#include <QSerialPortInfo>

namespace kvn {

namespace {

std::function<QStringList()>& installedLister()
{
    static std::function<QStringList()> lister;
    return lister;
}

}  // namespace

QStringList serialPortNames()
{
    if (installedLister())
        return installedLister()();
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.portName();
    return names;
}

void setSerialPortLister(std::function<QStringList()> lister)
{
    installedLister() = std::move(lister);
}

}  // namespace kvn
