#include "platform/tcp_peer_user.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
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
                result = {Lookup::Found::Owned, TcpPeer{.user = found->idiag_uid, .inode = ino_t(found->idiag_inode)}};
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

// This process's socket inodes as one listing of /proc/self/fd found them,
// with those of the helpers that count as this process (and of every
// process below them), and when that listing began. A listing serves every
// socket made before it began: a flood of connections from this machine
// costs a listing per batch the servers judge, not one per connection.
struct OwnSockets {
    std::mutex mutex;
    bool listed = false;
    std::chrono::steady_clock::time_point began;
    std::unordered_set<ino_t> inodes;
    std::vector<std::pair<long long, uid_t>> helpers;  // pid, user
};

OwnSockets& ownSockets()
{
    static OwnSockets sockets;
    return sockets;
}

// The socket inodes of the open descriptors in `/proc/<pid>/fd`; false
// when they cannot be read.
bool listSockets(const std::string& folderPath, std::unordered_set<ino_t>& inodes)
{
    DIR* folder = ::opendir(folderPath.c_str());
    if (!folder)
        return false;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        if (entry->d_name[0] != '.' && ::fstatat(::dirfd(folder), entry->d_name, &info, 0) == 0 &&
            S_ISSOCK(info.st_mode))
            inodes.insert(info.st_ino);
    }
    ::closedir(folder);
    return true;
}

// `pid` and every process below it, by each thread's children.
void addTree(long long pid, std::vector<long long>& tree)
{
    std::vector<long long> open{pid};
    while (!open.empty() && tree.size() < 4096) {
        const long long next = open.back();
        open.pop_back();
        tree.push_back(next);
        const std::string tasks = "/proc/" + std::to_string(next) + "/task";
        DIR* folder = ::opendir(tasks.c_str());
        if (!folder)
            continue;
        while (const dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            FILE* children = std::fopen((tasks + '/' + entry->d_name + "/children").c_str(), "re");
            if (!children)
                continue;
            for (long long child = 0; std::fscanf(children, "%lld", &child) == 1;)
                open.push_back(child);
            std::fclose(children);
        }
        ::closedir(folder);
    }
}

// Whether `inode`, a socket made before `madeBefore`, is one of this
// process's; not known counts as ours.
bool amongOwnSockets(ino_t inode, std::chrono::steady_clock::time_point madeBefore)
{
    OwnSockets& own = ownSockets();
    std::lock_guard lock(own.mutex);
    if (!own.listed || own.began < madeBefore) {
        own.began = std::chrono::steady_clock::now();
        own.inodes.clear();
        own.listed = listSockets("/proc/self/fd", own.inodes);
        if (!own.listed)
            return true;
        std::vector<long long> tree;
        for (const auto& [helper, user] : own.helpers)
            addTree(helper, tree);
        for (const long long pid : tree)
            listSockets("/proc/" + std::to_string(pid) + "/fd", own.inodes);
    }
    return own.inodes.count(inode) != 0;
}

// Whether `user` is one a helper that counts as this process runs as.
bool helperUser(uid_t user)
{
    OwnSockets& own = ownSockets();
    std::lock_guard lock(own.mutex);
    for (const auto& [helper, each] : own.helpers)
        if (each == user)
            return true;
    return false;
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

bool socketOfThisProcess(ino_t inode) { return amongOwnSockets(inode, std::chrono::steady_clock::now()); }

bool tcpPeerIsThisUser(const TcpEnds& ends)
{
    const std::optional<TcpPeer> peer = tcpPeer(ends);
    return peer && peer->user == geteuid() && !socketOfThisProcess(peer->inode);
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
    // A helper of ours that runs as an id of its own (a child of root's)
    // has no other process beside it of that id.
    if (first.peer.user != geteuid() && helperUser(first.peer.user))
        return true;
    // Only this user's sockets can be ours; the descriptors are read for those alone.
    if (first.peer.user != geteuid())
        return false;
    // The peer's socket was made before its connection was accepted.
    if (amongOwnSockets(first.peer.inode, accepted))
        return true;
    // Not among ours while it was still open (it was made before the
    // listing and is open now, so it was open then): a socket closed
    // meanwhile left the descriptors before its record changed.
    const Lookup again = lookUp(ends);
    return again.found != Lookup::Found::Owned || again.peer.inode != first.peer.inode;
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

void countAsThisProcess(long long pid, uid_t user)
{
    OwnSockets& own = ownSockets();
    std::lock_guard lock(own.mutex);
    own.helpers.emplace_back(pid, user);
    own.listed = false;
}

void stopCountingAsThisProcess(long long pid)
{
    OwnSockets& own = ownSockets();
    std::lock_guard lock(own.mutex);
    std::erase_if(own.helpers, [pid](const auto& helper) { return helper.first == pid; });
    own.listed = false;
}

void letOwnSocketsPassForTests(bool pass) { gOwnSocketsPass.store(pass, std::memory_order_relaxed); }

}  // namespace kvn
