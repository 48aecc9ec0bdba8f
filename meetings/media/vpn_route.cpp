// The route probe: the name is resolved on a thread of its own so that a
// slow name service costs the caller at most the 1.5 s limit; a UDP
// connect then lets the system pick the route and the local address.
#include "meetings/media/vpn_route.h"
#include "meetings/media/vpn_route_rules.h"

#include <QtNetwork/QHostAddress>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace kvn::telemost {
namespace {

constexpr auto kProbeLimit = std::chrono::milliseconds(1500);
constexpr const char* kStunPort = "3478";

// The lookup's result, shared with a lookup thread that may outlive the wait.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    addrinfo* result = nullptr;
    bool abandoned = false;  // the waiter gave up; the thread frees the result
};

addrinfo* resolve(const std::string& host, std::chrono::steady_clock::time_point deadline)
{
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(host.c_str(), kStunPort, &hints, &result) != 0)
            result = nullptr;
        std::lock_guard lock(lookup->mutex);
        if (lookup->abandoned) {
            if (result)
                freeaddrinfo(result);
            return;
        }
        lookup->result = result;
        lookup->finished = true;
        lookup->done.notify_one();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
        lookup->abandoned = true;
        return nullptr;
    }
    return lookup->result;
}

// The local address the system's route to the first reachable resolved
// address uses; null when there is none.
QHostAddress routeSource(const addrinfo* addresses)
{
    for (const addrinfo* a = addresses; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        sockaddr_storage local{};
        socklen_t length = sizeof(local);
        const bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 &&
                        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
        ::close(fd);
        if (ok)
            return QHostAddress(reinterpret_cast<const sockaddr*>(&local));
    }
    return {};
}

}  // namespace

std::string bypassVpnAddress(const QString& probeHost)
{
    const auto deadline = std::chrono::steady_clock::now() + kProbeLimit;
    addrinfo* addresses = resolve(probeHost.trimmed().toStdString(), deadline);
    if (!addresses)
        return {};
    const QHostAddress local = routeSource(addresses);
    freeaddrinfo(addresses);
    if (local.isNull())
        return {};
    QList<InterfaceFacts> interfaces;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
        interfaces.append(factsOf(interface));
    return bypassAddressFor(interfaces, local);
}

bool isTunnelInterface(const QNetworkInterface& interface) { return isTunnel(factsOf(interface)); }

bool chooseBindAddress(const char* variable, bool bypass, std::string& address)
{
    const QString bind = qEnvironmentVariable(variable);
    address.clear();
    if (bind == QLatin1String("system"))
        return false;
    if (!bind.isEmpty()) {
        address = bind.toStdString();
        return false;
    }
    return bypass;
}

}  // namespace kvn::telemost
