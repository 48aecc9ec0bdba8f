/*
 * Lets many connections share one UDP port, over an IPv4 and an IPv6 socket read on the layer's
 * loop. acquire() hands out one mux per address and port from a registry of weak pointers, so the
 * holders alone keep it alive. Each datagram is routed by the user fragment in its STUN username,
 * or else by a remote address that learn() tied to a fragment, and handed to the attached
 * endpoint. Closing is a stage of its own: the sockets may outlive the mux for a moment, and
 * acquire() waits for them to go before it binds again.
 */
#include "platform/rtc/impl/udp_mux.h"

#include "platform/rtc/impl/log.h"
#include "platform/rtc/impl/loop.h"
#include "platform/rtc/impl/bytes.h"
#include "platform/rtc/impl/stun_peek.h"
#include "platform/rtc/rtp_packets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <nice/interfaces.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <stdexcept>

namespace kvn::rtc::detail {
namespace {

constexpr size_t kMaxDatagram = 2048;
constexpr int kReadsPerWake = 64;  // then the loop serves others
constexpr size_t kMaxAddressesPerEndpoint = 16;

// The shared ports by "<address>/<port>". An entry whose mux expired is a
// port its last owner is closing: it stays bound until the entry goes and
// gClosed is told.
std::mutex gRegistryMutex;
// Waited on with gRegistryMutex, which the wait releases so that a Closing can take it.
std::condition_variable gClosed;
std::map<std::string, std::weak_ptr<UdpMux>> gRegistry;
// How long a new owner of a port waits for the last one to close it.
constexpr auto kCloseWait = std::chrono::seconds(2);

std::string registryKey(const std::optional<std::string>& bindAddress, uint16_t port)
{
    return bindAddress.value_or("") + "/" + std::to_string(port);
}

// A mux's sockets, closed when the last holder lets them go; then the
// port is free for its next owner. Only the entry of that mux goes: a
// closing that runs late (of a mux that never opened, or of an earlier
// owner) leaves a later owner's entry, whose sockets may still be bound.
struct Closing {
    // Owned here once the mux's destructor has filled the list; the descriptors are closed under
    // the registry lock, before the entry goes, so whoever finds no entry finds the port released.
    std::vector<int> fds;
    std::string key;
    std::weak_ptr<UdpMux> mux;

    Closing() = default;
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;
    ~Closing()
    {
        std::lock_guard lock(gRegistryMutex);
        for (const int fd : fds)
            ::close(fd);
        // Neither pointer ordered before the other means both share one control block. That
        // comparison still works once the mux has expired, when lock() would give null for any
        // dead mux.
        const auto entry = gRegistry.find(key);
        if (entry != gRegistry.end() && !entry->second.owner_before(mux) && !mux.owner_before(entry->second))
            gRegistry.erase(entry);
        gClosed.notify_all();
    }
};

}  // namespace

struct UdpMuxAccess {
    static void readable(UdpMux& mux, int fd) { mux.readable(fd); }
};

namespace {

struct SourceData {
    // Weak, so that a pending source does not keep the mux and its port alive.
    std::weak_ptr<UdpMux> mux;
    int fd;
};

int openSocket(int family, const std::string& address, uint16_t port)
{
    const int fd = socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    sockaddr_storage bound{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&bound);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        if (address.empty())
            in->sin_addr.s_addr = htonl(INADDR_ANY);
        else if (inet_pton(AF_INET, address.c_str(), &in->sin_addr) != 1) {
            ::close(fd);
            return -1;
        }
        // Makes the kernel report which local address each datagram was sent to; readable() passes
        // it on, and sendTo() can answer from it.
        setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        length = sizeof(sockaddr_in);
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&bound);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        if (address.empty())
            in6->sin6_addr = in6addr_any;
        else if (inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) != 1) {
            ::close(fd);
            return -1;
        }
        // Without this an IPv6 wildcard socket would claim the IPv4 port too and collide with the
        // IPv4 socket that open() binds first.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on);
        length = sizeof(sockaddr_in6);
    }
    // Several connections' video arrives here: room for bursts (the kernel
    // caps it at net.core.rmem_max).
    const int buffer = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (bind(fd, reinterpret_cast<sockaddr*>(&bound), length) != 0) {
        // close() may overwrite errno, and open() puts the reason for the failed bind into its
        // exception.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

gboolean onReadable(gint, GIOCondition, gpointer data)
{
    auto* source = static_cast<SourceData*>(data);
    // The strong reference holds the mux through the whole read, even if an endpoint drops the
    // last other one meanwhile. The mux is then destroyed here, on the loop's thread.
    auto mux = source->mux.lock();
    if (!mux)
        return G_SOURCE_REMOVE;
    UdpMuxAccess::readable(*mux, source->fd);
    return G_SOURCE_CONTINUE;
}

}  // namespace

std::string addressIp(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

uint16_t addressPort(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

// Also the key of byAddress_, so learn() and dispatch() must both build it here. IPv6 gets
// brackets, as in "[::1]:5000", to set the port apart from the address's own colons.
std::string addressText(const sockaddr_storage& address)
{
    const std::string ip = addressIp(address);
    const std::string port = std::to_string(addressPort(address));
    return address.ss_family == AF_INET6 ? "[" + ip + "]:" + port : ip + ":" + port;
}

std::shared_ptr<UdpMux> UdpMux::acquire(const std::optional<std::string>& bindAddress, uint16_t port)
{
    const std::string key = registryKey(bindAddress, port);
    std::unique_lock lock(gRegistryMutex);
    // Goes on at once when there is no entry, or when a live mux can be shared; it waits while the
    // entry's mux is gone but its sockets are not yet closed. After kCloseWait it goes on
    // regardless, and the bind decides.
    gClosed.wait_for(lock, kCloseWait, [&] {
        const auto entry = gRegistry.find(key);
        return entry == gRegistry.end() || !entry->second.expired();
    });
    if (const auto entry = gRegistry.find(key); entry != gRegistry.end())
        if (auto existing = entry->second.lock())
            return existing;
    // The shared_ptr must own the mux before open() runs, since open() takes weak_from_this() for
    // its sources. It is declared after `lock` and so destroyed before it, which is why the catch
    // block has to unlock by hand.
    std::shared_ptr<UdpMux> mux(new UdpMux(bindAddress, port));
    try {
        mux->open();
    } catch (...) {
        lock.unlock();  // the unopened mux's destructor takes the lock
        throw;
    }
    // Registered only once open, still under the lock, so no other thread can find a half-open mux
    // or bind the same key in between. An expired entry left after a timed-out wait is
    // overwritten.
    gRegistry[key] = mux;
    return mux;
}

UdpMux::UdpMux(std::optional<std::string> bindAddress, uint16_t port) : bindAddress_(std::move(bindAddress)), port_(port)
{
}

void UdpMux::open()
{
    const std::string address = bindAddress_.value_or("");
    const bool v6Only = address.find(':') != std::string::npos;
    if (!v6Only) {
        socket4_ = openSocket(AF_INET, address, port_);
        if (socket4_ < 0)
            throw std::runtime_error("UDP port " + std::to_string(port_) + " cannot be bound: " + std::strerror(errno));
    }
    if (address.empty() || v6Only) {
        // With no address given, a host without IPv6 is accepted: socket6_ stays negative and the
        // port serves IPv4 alone.
        socket6_ = openSocket(AF_INET6, address, port_);
        if (socket6_ < 0 && v6Only)
            throw std::runtime_error("UDP port " + std::to_string(port_) + " cannot be bound: " + std::strerror(errno));
    }
    std::shared_ptr<Loop> loop = Loop::get();
    for (int fd : {socket4_, socket6_}) {
        if (fd < 0)
            continue;
        GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
        // glib calls an fd source with the three-argument signature of onReadable, so the cast
        // changes the type in passing only. The source owns the SourceData and deletes it when it
        // is destroyed.
        g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(onReadable)),
                              new SourceData{weak_from_this(), fd},
                              [](gpointer data) { delete static_cast<SourceData*>(data); });
        sources_.push_back(g_source_attach(source, loop->context()));
        // The context holds its own reference from the attach; the destructor finds the source
        // again by the id kept in sources_.
        g_source_unref(source);
    }
    log(LogLevel::Info, "juice: UDP port " + std::to_string(port_) + " shared");
}

UdpMux::~UdpMux()
{
    auto closing = std::make_shared<Closing>();
    closing->key = registryKey(bindAddress_, port_);
    // Already expired inside the destructor, yet it still names this mux's control block, which is
    // all that Closing compares.
    closing->mux = weak_from_this();
    for (const int fd : {socket4_, socket6_})
        if (fd >= 0)
            closing->fds.push_back(fd);
    // The sources go first, so the loop stops polling descriptors that are about to close. The
    // empty task exists for its capture: it holds `closing` until the loop has got to it. On the
    // loop's thread, or with no loop, the sockets close as this destructor ends.
    if (std::shared_ptr<Loop> loop = Loop::current()) {
        for (unsigned id : sources_)
            if (GSource* source = g_main_context_find_source_by_id(loop->context(), id))
                g_source_destroy(source);
        // A socket that the loop's poll still waits on stays bound after
        // close() until that poll returns: the loop closes them between polls.
        if (!loop->onLoopThread())
            loop->post([closing] {});
    }
}

std::vector<std::string> UdpMux::localAddresses() const
{
    // A mux bound to one concrete address is reachable there alone; for a wildcard the interfaces
    // are listed instead.
    if (bindAddress_ && !bindAddress_->empty() && *bindAddress_ != "0.0.0.0" && *bindAddress_ != "::")
        return {*bindAddress_};
    std::vector<std::string> out;
    // FALSE leaves loopback addresses out. The list and its strings belong to the caller and are
    // freed below.
    GList* ips = nice_interfaces_get_local_ips(FALSE);
    for (GList* at = ips; at; at = at->next) {
        const std::string ip = static_cast<const char*>(at->data);
        const bool v6 = ip.find(':') != std::string::npos;
        if (v6 && (socket6_ < 0 || ip.rfind("fe80", 0) == 0))
            continue;  // no IPv6 socket, or a link-local address that needs a scope
        if (!v6 && socket4_ < 0)
            continue;
        out.push_back(ip);
    }
    g_list_free_full(ips, g_free);
    return out;
}

void UdpMux::attach(const std::string& ufrag, std::weak_ptr<Endpoint> endpoint)
{
    std::lock_guard lock(mutex_);
    // A second attach under the same fragment replaces the first endpoint.
    byUfrag_[ufrag] = std::move(endpoint);
}

void UdpMux::detach(const std::string& ufrag)
{
    std::lock_guard lock(mutex_);
    byUfrag_.erase(ufrag);
    // The learned addresses must go with the fragment: learn() never overwrites one, so a leftover
    // would keep a later connection from the same remote address from being learned.
    std::erase_if(byAddress_, [&](const auto& entry) { return entry.second == ufrag; });
}

void UdpMux::learn(const sockaddr_storage& remote, const std::string& ufrag)
{
    std::lock_guard lock(mutex_);
    const std::string key = addressText(remote);
    // The first fragment to claim an address keeps it until it is detached.
    if (byAddress_.count(key))
        return;
    size_t known = 0;
    for (const auto& entry : byAddress_)
        known += entry.second == ufrag;
    // With 15 addresses known the sixteenth is stored; a seventeenth is ignored without a word,
    // which bounds what one connection can add to the map.
    if (known < kMaxAddressesPerEndpoint)
        byAddress_[key] = ufrag;
}

bool UdpMux::sendTo(const uint8_t* data, size_t size, const sockaddr_storage& to, const sockaddr_storage* local)
{
    // The destination's family picks the socket; false also covers a family that this mux could
    // not or did not open.
    const int fd = to.ss_family == AF_INET6 ? socket6_ : socket4_;
    if (fd < 0)
        return false;
    iovec vector{const_cast<uint8_t*>(data), size};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_storage*>(&to);
    message.msg_namelen = to.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    // Sized for the IPv6 structure, the larger of the two, so one buffer serves both families.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    // Sets the source address of the packet, so that on a host with several addresses the reply
    // leaves from the one the peer wrote to. The port in `local` is not used, and the zero
    // interface index leaves the route to the kernel.
    if (local && local->ss_family == to.ss_family) {
        message.msg_control = control;
        cmsghdr* header = reinterpret_cast<cmsghdr*>(control);
        if (to.ss_family == AF_INET) {
            message.msg_controllen = CMSG_SPACE(sizeof(in_pktinfo));
            header->cmsg_level = IPPROTO_IP;
            header->cmsg_type = IP_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_spec_dst = reinterpret_cast<const sockaddr_in*>(local)->sin_addr;
            std::memcpy(CMSG_DATA(header), &info, sizeof info);
        } else {
            message.msg_controllen = CMSG_SPACE(sizeof(in6_pktinfo));
            header->cmsg_level = IPPROTO_IPV6;
            header->cmsg_type = IPV6_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
            in6_pktinfo info{};
            info.ipi6_addr = reinterpret_cast<const sockaddr_in6*>(local)->sin6_addr;
            std::memcpy(CMSG_DATA(header), &info, sizeof info);
        }
    }
    // A full socket buffer counts as a failure here: the call does not wait, and nothing is queued
    // for later.
    return sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

void UdpMux::readable(int fd)
{
    uint8_t buffer[kMaxDatagram];
    for (int i = 0; i < kReadsPerWake; ++i) {
        // Built anew for each datagram, because recvmsg overwrites the name and control lengths
        // with what it stored.
        sockaddr_storage from{};
        iovec vector{buffer, sizeof buffer};
        alignas(cmsghdr) unsigned char control[256];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(fd, &message, MSG_DONTWAIT);
        // Usually the socket is drained. After kReadsPerWake datagrams the loop above ends
        // instead; what remains keeps the descriptor readable, so the next poll comes back here.
        if (got < 0)
            return;
        // A datagram over kMaxDatagram bytes arrives cut short, so it is counted and dropped
        // rather than passed on incomplete.
        if (message.msg_flags & MSG_TRUNC) {
            ++dropped_;
            continue;
        }
        sockaddr_storage local{};
        // If the kernel gives no packet info, the family is all that `local` carries; its address
        // and port stay zero.
        local.ss_family = from.ss_family;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                auto* in = reinterpret_cast<sockaddr_in*>(&local);
                in->sin_addr = info.ipi_addr;
                // Packet info holds an address but no port, so the shared port is filled in.
                in->sin_port = htons(port_);
            } else if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
                in6_pktinfo info;
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                auto* in6 = reinterpret_cast<sockaddr_in6*>(&local);
                in6->sin6_addr = info.ipi6_addr;
                in6->sin6_port = htons(port_);
            }
        }
        dispatch(buffer, static_cast<size_t>(got), from, local);
    }
}

// STUN requests name their connection; everything else comes from a
// proven address.
void UdpMux::dispatch(const uint8_t* data, size_t size, const sockaddr_storage& from, const sockaddr_storage& local)
{
    std::string ufrag = stunUsernameFragment(data, size);
    std::shared_ptr<Endpoint> endpoint;
    {
        std::lock_guard lock(mutex_);
        // A message that names a fragment is never looked up by address, even when no endpoint has
        // that fragment.
        if (ufrag.empty()) {
            auto found = byAddress_.find(addressText(from));
            if (found != byAddress_.end())
                ufrag = found->second;
        }
        auto target = byUfrag_.find(ufrag);
        // An endpoint that died without detaching locks to null and is treated like an unknown
        // one.
        if (target != byUfrag_.end())
            endpoint = target->second.lock();
    }
    if (!endpoint) {
        ++dropped_;
        if (logs(LogLevel::Verbose))
            log(LogLevel::Verbose, "juice: datagram from " + addressText(from) + " for no connection" +
                                       (ufrag.empty() ? std::string() : " (\"" + ufrag + "\")"));
        return;
    }
    // Called after mutex_ is released, so the endpoint may call learn() or detach() from inside;
    // the local shared_ptr keeps it alive until it returns.
    endpoint->received(data, size, from, local);
}

}  // namespace kvn::rtc::detail
