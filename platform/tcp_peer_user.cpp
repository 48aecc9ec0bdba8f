#include "platform/tcp_peer_user.h"

#include <arpa/inet.h>
#include <cstring>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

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
    const std::string s(text);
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

// The answer names exactly the socket asked for, which still belongs to a
// process: not a listener the look-up fell back to, not a closed socket.
bool ownedMatch(const inet_diag_msg& found, const Request& asked)
{
    const inet_diag_sockid& a = asked.diag.id;
    const inet_diag_sockid& f = found.id;
    return found.idiag_family == asked.diag.sdiag_family && f.idiag_sport == a.idiag_sport &&
           f.idiag_dport == a.idiag_dport && std::memcmp(f.idiag_src, a.idiag_src, sizeof a.idiag_src) == 0 &&
           std::memcmp(f.idiag_dst, a.idiag_dst, sizeof a.idiag_dst) == 0 && found.idiag_state != TCP_LISTEN &&
           found.idiag_state != TCP_TIME_WAIT && found.idiag_inode != 0;
}

}  // namespace

std::optional<TcpPeer> tcpPeer(const TcpEnds& ends)
{
    const Address peer = parse(ends.peerAddress);
    const Address local = parse(ends.localAddress);
    if (peer.family == AF_UNSPEC || peer.family != local.family || ends.peerPort <= 0 || ends.peerPort > 65535 ||
        ends.localPort <= 0 || ends.localPort > 65535)
        return std::nullopt;
    const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0)
        return std::nullopt;
    const timeval wait{0, kAnswerWaitMs * 1000};
    ::setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const Request request = requestFor(peer, ends.peerPort, local, ends.localPort);
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    std::optional<TcpPeer> peerSocket;
    if (::sendto(link, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) ==
        ssize_t(sizeof request)) {
        // One answer: the socket's record, or an error message when there is none.
        alignas(nlmsghdr) char answer[8192];
        const ssize_t got = ::recv(link, answer, sizeof answer, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        constexpr std::size_t kRecord = NLMSG_LENGTH(sizeof(inet_diag_msg));
        if (got >= ssize_t(kRecord) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY && header->nlmsg_len >= kRecord &&
            header->nlmsg_len <= std::size_t(got)) {
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            if (ownedMatch(*found, request))
                peerSocket = TcpPeer{.user = found->idiag_uid, .inode = ino_t(found->idiag_inode)};
        }
    }
    ::close(link);
    return peerSocket;
}

std::optional<uid_t> tcpPeerUser(const TcpEnds& ends)
{
    const std::optional<TcpPeer> peer = tcpPeer(ends);
    return peer ? std::optional<uid_t>(peer->user) : std::nullopt;
}

bool socketOfThisProcess(ino_t inode)
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return true;  // not known: not waived
    bool found = false;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        if (entry->d_name[0] != '.' && ::fstatat(::dirfd(folder), entry->d_name, &info, 0) == 0 &&
            S_ISSOCK(info.st_mode) && info.st_ino == inode) {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

bool tcpPeerIsThisUser(const TcpEnds& ends)
{
    const std::optional<TcpPeer> peer = tcpPeer(ends);
    return peer && peer->user == geteuid() && !socketOfThisProcess(peer->inode);
}

}  // namespace kvn
