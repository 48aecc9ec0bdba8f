/*
 * Shuts down this process's connected stream sockets on one local port by walking its own
 * descriptor list. Each number is duplicated first, then tested for type, port and peer, and the
 * shutdown goes through the duplicate. Since shutdown acts on the socket itself, the owner sees
 * its connection end but still holds, and must close, its own descriptor.
 */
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

// The peer of a connected stream socket; false for any other descriptor.
bool peerOf(int fd, std::string& address, int& port)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // A listening socket has no peer and fails here, so the port's listener keeps running.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(peer);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    } else {
        return false;
    }
    address = text;
    return true;
}

}  // namespace

int shutDownPortConnections(int port, ConnectionShutdown how, const PeerFilter& spare)
{
    // Also keeps out -1, which localPortOf() returns for failures and would otherwise match.
    if (port <= 0)
        return 0;
    int count = 0;
    // Sockets show up as links without a real target, which QDir lists only with the System
    // filter.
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
        // The number was closed since the listing, or no descriptor is free; either way the entry
        // is passed over.
        if (fd < 0)
            continue;
        struct stat st {};
        std::string peerAddress;
        int peerPort = 0;
        // The order matters: spare is asked last, once peerOf() has filled in the address and
        // port.
        if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && localPortOf(fd) == port &&
            peerOf(fd, peerAddress, peerPort) && !(spare && spare(peerAddress, peerPort))) {
            if (::shutdown(fd, how == ConnectionShutdown::Reading ? SHUT_RD : SHUT_RDWR) == 0)
                ++count;
        }
        ::close(fd);
    }
    return count;
}

}  // namespace kvn
