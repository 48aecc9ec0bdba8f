#include "platform/tcp_peer_user.h"

#include "platform/process_sockets.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace kvn {

namespace {

constexpr int kAnswerWaitMs = 500;  // the kernel answers at once; this only bounds a broken exchange

// One address as the kernel's socket id holds it: four 32-bit words,
// IPv4 in the first.
struct Address {
    int family = AF_UNSPEC;
    __be32 words[4] = {};
};

Address parse(std::string_view text)
{
    Address address;
    // A link-local address's zone ("fe80::1%eth0") is no part of the address.
    const std::string s(text.substr(0, text.find('%')));
    in6_addr v6 {};
    if (inet_pton(AF_INET, s.c_str(), &address.words[0]) == 1) {
        address.family = AF_INET;
    } else if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            address.family = AF_INET;
            std::memcpy(&address.words[0], &v6.s6_addr[12], 4);
        } else {
            address.family = AF_INET6;
            std::memcpy(address.words, &v6, sizeof v6);
        }
    }
    return address;
}

struct Request {
    nlmsghdr header;
    inet_diag_req_v2 diag;
};

// The peer's socket is the one whose own end is the peer's address and
// whose far end is ours.
Request requestFor(const Address& peer, int peerPort, const Address& local, int localPort)
{
    Request request {};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;  // one socket, looked up exactly
    request.header.nlmsg_seq = 1;
    request.diag.sdiag_family = std::uint8_t(peer.family);
    request.diag.sdiag_protocol = IPPROTO_TCP;
    request.diag.idiag_states = ~0u;
    request.diag.id.idiag_sport = htons(std::uint16_t(peerPort));
    request.diag.id.idiag_dport = htons(std::uint16_t(localPort));
    std::memcpy(request.diag.id.idiag_src, peer.words, sizeof peer.words);
    std::memcpy(request.diag.id.idiag_dst, local.words, sizeof local.words);
    request.diag.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.diag.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

// Whether an address of the kernel's record is the one asked for: the
// same words, or for an IPv4 one the same address IPv4-mapped (an IPv6
// socket that called "[::ffff:127.0.0.1]" is found by its IPv4 ends).
bool sameAddress(const __be32 (&found)[4], int foundFamily, const __be32 (&asked)[4], int askedFamily)
{
    if (foundFamily == askedFamily)
        return std::memcmp(found, asked, sizeof asked) == 0;
    return askedFamily == AF_INET && foundFamily == AF_INET6 && found[0] == 0 && found[1] == 0 &&
           found[2] == htonl(0xffff) && found[3] == asked[0];
}

// The answer names exactly the socket asked for: not a listener the
// look-up fell back to.
bool exactMatch(const inet_diag_msg& found, const Request& asked)
{
    const inet_diag_sockid& a = asked.diag.id;
    const inet_diag_sockid& f = found.id;
    const int family = asked.diag.sdiag_family;
    return f.idiag_sport == a.idiag_sport && f.idiag_dport == a.idiag_dport &&
           sameAddress(f.idiag_src, found.idiag_family, a.idiag_src, family) &&
           sameAddress(f.idiag_dst, found.idiag_family, a.idiag_dst, family) && found.idiag_state != TCP_LISTEN;
}

// What the kernel says of the peer's socket on this machine.
struct Lookup {
    enum class Found {
        Owned,     // open in some process: `peer` holds its owner and inode
        Ownerless, // on this machine, closed by its process (orphaned, in TIME_WAIT)
        None,      // no socket of this machine: the peer is elsewhere
        Unknown,   // the kernel could not be asked, or its answer was not understood
    } found = Found::Unknown;
    TcpPeer peer;
};

// The cgroup (v2) of the process that made the socket, among the record's
// attributes; 0 where the kernel does not say.
std::uint64_t cgroupOf(const nlmsghdr& header)
{
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(&header));
    int length = int(header.nlmsg_len) - int(NLMSG_LENGTH(sizeof *found));
    for (const auto* attribute = reinterpret_cast<const rtattr*>(found + 1); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length))
        if (attribute->rta_type == INET_DIAG_CGROUP_ID && RTA_PAYLOAD(attribute) >= sizeof(std::uint64_t)) {
            std::uint64_t id = 0;
            std::memcpy(&id, RTA_DATA(attribute), sizeof id);
            return id;
        }
    return 0;
}

Lookup lookUp(const TcpEnds& ends)
{
    const Address peer = parse(ends.peerAddress);
    const Address local = parse(ends.localAddress);
    if (peer.family == AF_UNSPEC || peer.family != local.family || ends.peerPort <= 0 || ends.peerPort > 65535 ||
        ends.localPort <= 0 || ends.localPort > 65535)
        return {};
    const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0)
        return {};
    const timeval wait{0, kAnswerWaitMs * 1000};
    ::setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const Request request = requestFor(peer, ends.peerPort, local, ends.localPort);
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    Lookup result;
    if (::sendto(link, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) ==
        ssize_t(sizeof request)) {
        // One answer: the socket's record, or an error message when there is none.
        alignas(nlmsghdr) char answer[8192];
        const ssize_t got = ::recv(link, answer, sizeof answer, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        constexpr std::size_t kRecord = NLMSG_LENGTH(sizeof(inet_diag_msg));
        constexpr std::size_t kError = NLMSG_LENGTH(sizeof(nlmsgerr));
        if (got >= ssize_t(kRecord) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY && header->nlmsg_len >= kRecord &&
            header->nlmsg_len <= std::size_t(got)) {
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            if (!exactMatch(*found, request))
                result.found = Lookup::Found::None;
            else if (found->idiag_state == TCP_TIME_WAIT || found->idiag_inode == 0)
                result.found = Lookup::Found::Ownerless;
            else
                result = {Lookup::Found::Owned, TcpPeer{.user = found->idiag_uid,
                                                        .inode = ino_t(found->idiag_inode),
                                                        .cgroup = cgroupOf(*header)}};
        } else if (got >= ssize_t(kError) && header->nlmsg_type == NLMSG_ERROR) {
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
            if (error->error == -ENOENT)
                result.found = Lookup::Found::None;
        }
    }
    ::close(link);
    return result;
}

std::atomic<bool> gOwnSocketsPass{false};

// A helper that counts as this process, with everything below it, and
// what tells its sockets apart: the id it runs as where that is not this
// process's, its own cgroup where it has one, else its processes' open
// descriptors as /proc lists them.
struct Helper {
    long long pid = 0;
    uid_t user = 0;
    std::uint64_t cgroup = 0;
};

// This process's socket inodes as one listing of /proc/self/fd found them,
// with those of the helpers of this process's id (and of every process
// below them, process_sockets.h), and when that listing began; whether
// some helper's descriptors could not be read. A listing serves every
// socket made before it began: a flood of connections from this machine
// costs a listing per batch the servers judge, not one per connection.
struct OwnSockets {
    std::mutex mutex;
    bool listed = false;
    std::chrono::steady_clock::time_point began;
    std::unordered_set<ino_t> inodes;
    bool unreadable = false;  // some helper's descriptors not read
    bool withPlaced = false;  // those of helpers in cgroups of their own read too
    std::vector<Helper> helpers;
};

OwnSockets& ownSockets()
{
    static OwnSockets sockets;
    return sockets;
}

// Whose a socket of this machine is: this process's (or a helper's that
// counts as it), another program's, or not to be told.
enum class Whose { Ours, Others, Untold };

// Whose `peer`, a socket made before `madeBefore`, is. A socket of a
// helper's own id or cgroup is ours at once; one of this user's is ours
// when it is among the descriptors, and untold when some helper's could
// not be read: then it may be that helper's. This process's own
// descriptors not read counts as ours.
Whose whoseSocket(const TcpPeer& peer, std::chrono::steady_clock::time_point madeBefore)
{
    OwnSockets& own = ownSockets();
    std::lock_guard lock(own.mutex);
    for (const Helper& helper : own.helpers)
        if ((peer.cgroup != 0 && helper.cgroup == peer.cgroup) || (helper.user != geteuid() && helper.user == peer.user))
            return Whose::Ours;
    if (peer.user != geteuid())
        return Whose::Others;
    // A helper placed by its cgroup needs no descriptors read where the
    // kernel names the socket's cgroup (it names every socket's, or none).
    const bool withPlaced = peer.cgroup == 0;
    if (!own.listed || own.began < madeBefore || (withPlaced && !own.withPlaced)) {
        own.began = std::chrono::steady_clock::now();
        own.inodes.clear();
        own.unreadable = false;
        own.withPlaced = withPlaced;
        own.listed = thisProcessSockets(own.inodes);
        if (!own.listed)
            return Whose::Ours;
        for (const Helper& helper : own.helpers)
            if (helper.user == geteuid() && (helper.cgroup == 0 || withPlaced) && !treeSockets(helper.pid, own.inodes))
                own.unreadable = true;
    }
    if (own.inodes.count(peer.inode) != 0)
        return Whose::Ours;
    return own.unreadable ? Whose::Untold : Whose::Others;
}

}  // namespace

std::optional<TcpPeer> tcpPeer(const TcpEnds& ends)
{
    const Lookup found = lookUp(ends);
    return found.found == Lookup::Found::Owned ? std::optional<TcpPeer>(found.peer) : std::nullopt;
}

std::optional<uid_t> tcpPeerUser(const TcpEnds& ends)
{
    const std::optional<TcpPeer> peer = tcpPeer(ends);
    return peer ? std::optional<uid_t>(peer->user) : std::nullopt;
}

bool socketOfThisProcess(const TcpPeer& peer)
{
    return whoseSocket(peer, std::chrono::steady_clock::now()) == Whose::Ours;
}

bool tcpPeerIsThisUser(const TcpEnds& ends)
{
    const std::optional<TcpPeer> peer = tcpPeer(ends);
    return peer && peer->user == geteuid() && whoseSocket(*peer, std::chrono::steady_clock::now()) == Whose::Others;
}

bool tcpPeerIsThisProcess(const TcpEnds& ends, std::chrono::steady_clock::time_point accepted)
{
    if (gOwnSocketsPass.load(std::memory_order_relaxed))
        return false;
    const Lookup first = lookUp(ends);
    switch (first.found) {
    case Lookup::Found::None:
        return false;
    case Lookup::Found::Ownerless:
    case Lookup::Found::Unknown:
        return true;  // a client of this machine that cannot be told apart from ours
    case Lookup::Found::Owned:
        break;
    }
    // The peer's socket was made before its connection was accepted.
    switch (whoseSocket(first.peer, accepted)) {
    case Whose::Ours:
        return true;
    case Whose::Untold:
        return false;  // judged as another account's (tcpPeerIsThisUser)
    case Whose::Others:
        break;
    }
    if (first.peer.user != geteuid())
        return false;
    // Not among ours while it was still open (it was made before the
    // listing and is open now, so it was open then): a socket closed
    // meanwhile left the descriptors before its record changed.
    const Lookup again = lookUp(ends);
    return again.found != Lookup::Found::Owned || again.peer.inode != first.peer.inode;
}

bool tcpPeerUntold(const TcpEnds& ends, std::chrono::steady_clock::time_point accepted)
{
    const Lookup found = lookUp(ends);
    return found.found == Lookup::Found::Owned && found.peer.user == geteuid() &&
           whoseSocket(found.peer, accepted) == Whose::Untold;
}

bool tcpPeerIsThisProcess(int connectedSocket, std::chrono::steady_clock::time_point accepted)
{
    sockaddr_storage far{}, near{};
    socklen_t farLength = sizeof far, nearLength = sizeof near;
    if (::getpeername(connectedSocket, reinterpret_cast<sockaddr*>(&far), &farLength) != 0 ||
        ::getsockname(connectedSocket, reinterpret_cast<sockaddr*>(&near), &nearLength) != 0)
        return !gOwnSocketsPass.load(std::memory_order_relaxed);
    const auto text = [](const sockaddr_storage& address, int& port) {
        char buffer[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
            port = ntohs(v4.sin_port);
            ::inet_ntop(AF_INET, &v4.sin_addr, buffer, sizeof buffer);
        } else if (address.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
            port = ntohs(v6.sin6_port);
            ::inet_ntop(AF_INET6, &v6.sin6_addr, buffer, sizeof buffer);
        }
        return std::string(buffer);
    };
    int peerPort = 0, localPort = 0;
    const std::string peer = text(far, peerPort);
    const std::string local = text(near, localPort);
    return tcpPeerIsThisProcess({peer, peerPort, local, localPort}, accepted);
}

void countAsThisProcess(long long pid, uid_t user, std::uint64_t cgroup)
{
    OwnSockets& own = ownSockets();
    std::lock_guard lock(own.mutex);
    own.helpers.push_back({pid, user, cgroup});
    own.listed = false;
}

void stopCountingAsThisProcess(long long pid)
{
    OwnSockets& own = ownSockets();
    std::lock_guard lock(own.mutex);
    std::erase_if(own.helpers, [pid](const Helper& helper) { return helper.pid == pid; });
    own.listed = false;
}

void letOwnSocketsPassForTests(bool pass) { gOwnSocketsPass.store(pass, std::memory_order_relaxed); }

}  // namespace kvn
