// Whether the call port can carry ICE: a throw-away bind on IPv4 and IPv6,
// once per port (the last port that passed is remembered).
#include "meetings/call/session.h"

#include "app/log.h"

#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::call {

namespace {

// Held for the whole probe, so two callers cannot collide on one port with their own sockets and
// report it as taken.
std::mutex probeMutex;
// 0 stands for no port remembered. A port that failed is not kept, so the next probe binds it
// again.
int rememberedPort = 0;

// 0 when the port binds, else errno.
int bindError(int family, int port)
{
    const int fd = ::socket(family, SOCK_DGRAM, 0);
    if (fd < 0)
        return errno;
    int result = 0;
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        // Keeps the socket to IPv6, so this bind tests that family alone and does not also claim
        // the port's IPv4 side.
        const int only = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        address.sin6_addr = in6addr_any;
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // Read before close(), which may overwrite errno.
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace

bool probeCallPort(int port)
{
    std::lock_guard lock(probeMutex);
    if (port == rememberedPort && port > 0)
        return true;
    const int v4 = bindError(AF_INET, port);
    const int v6 = v4 == 0 ? bindError(AF_INET6, port) : 0;
    // IPv6 counts only when the port is taken there: a host without IPv6 fails with another error,
    // such as EAFNOSUPPORT, and still passes on IPv4.
    if (v4 != 0 || v6 == EADDRINUSE) {
        logWarning(QStringLiteral("Kavren Call: UDP port %1 is in use by another program — direct calls use any UDP port")
                       .arg(port));
        return false;
    }
    rememberedPort = port;
    return true;
}

// Makes the next probe bind again, even for the port that passed last.
void forgetCallPort()
{
    std::lock_guard lock(probeMutex);
    rememberedPort = 0;
}

}  // namespace kvn::call
