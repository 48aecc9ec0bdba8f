#include "platform/port_connections.h"

#include <QDir>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

int localPortOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

bool connectedStream(int fd)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

}  // namespace

int shutDownPortConnections(int port, ConnectionShutdown how)
{
    if (port <= 0)
        return 0;
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        bool ok = false;
        const int listed = entry.toInt(&ok);
        if (!ok)
            continue;
        // The owner may close the descriptor at any moment and the number be
        // reused: a duplicate pins what the number names now, and the checks
        // and the shutdown act on that.
        const int fd = ::fcntl(listed, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && localPortOf(fd) == port && connectedStream(fd)) {
            if (::shutdown(fd, how == ConnectionShutdown::Reading ? SHUT_RD : SHUT_RDWR) == 0)
                ++count;
        }
        ::close(fd);
    }
    return count;
}

}  // namespace kvn
