#pragma once
// A TCP port nothing listens on now, for servers a test starts on a port of
// its own choosing (links Qt Network).
#include <QTcpServer>

namespace kvn::test {

inline int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::AnyIPv4, 0) ? int(probe.serverPort()) : 0;
}

}  // namespace kvn::test
