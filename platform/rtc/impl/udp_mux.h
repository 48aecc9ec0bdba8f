#pragma once
// One UDP port shared by every connection that asks for it: an IPv4 and,
// where the machine has IPv6, an IPv6 socket on the any-address (or the
// bind address), read on the layer's loop. A datagram goes to the
// connection whose ICE user fragment its STUN USERNAME names, or whose
// peer address a check has proven; anything else is dropped and counted.
// Replies leave from the local address the peer reached (IP_PKTINFO).
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kvn::rtc::detail {

class UdpMux : public std::enable_shared_from_this<UdpMux> {
public:
    class Endpoint {
    public:
        virtual ~Endpoint() = default;
        // Loop thread: one datagram from `from`, received on `local`.
        virtual void received(const uint8_t* data, size_t size, const sockaddr_storage& from,
                              const sockaddr_storage& local) = 0;
    };

    // The shared port, opened when no connection holds it yet. Throws
    // std::runtime_error when it cannot be bound.
    static std::shared_ptr<UdpMux> acquire(const std::optional<std::string>& bindAddress, uint16_t port);
    ~UdpMux();

    uint16_t port() const { return port_; }
    // The addresses the port is reached at (host candidates).
    std::vector<std::string> localAddresses() const;

    void attach(const std::string& ufrag, std::weak_ptr<Endpoint> endpoint);
    void detach(const std::string& ufrag);
    // From now on, datagrams from `remote` go to the endpoint of `ufrag`.
    void learn(const sockaddr_storage& remote, const std::string& ufrag);

    // Any thread. `local`, when given, is the source address.
    bool sendTo(const uint8_t* data, size_t size, const sockaddr_storage& to, const sockaddr_storage* local);

    uint64_t dropped() const { return dropped_.load(); }

private:
    UdpMux(std::optional<std::string> bindAddress, uint16_t port);
    void open();
    void readable(int fd);
    void dispatch(const uint8_t* data, size_t size, const sockaddr_storage& from, const sockaddr_storage& local);

    std::optional<std::string> bindAddress_;
    uint16_t port_;
    int socket4_ = -1;
    int socket6_ = -1;
    std::vector<unsigned> sources_;
    std::mutex mutex_;  // the two maps
    std::map<std::string, std::weak_ptr<Endpoint>> byUfrag_;
    std::map<std::string, std::string> byAddress_;  // address text -> ufrag
    std::atomic<uint64_t> dropped_{0};

    friend struct UdpMuxAccess;
};

// "1.2.3.4:5" or "[::1]:5" (map keys and logs).
std::string addressText(const sockaddr_storage& address);
// The IP alone, and the port.
std::string addressIp(const sockaddr_storage& address);
uint16_t addressPort(const sockaddr_storage& address);

}  // namespace kvn::rtc::detail
