#pragma once
// Which user of this machine runs the other end of a TCP connection that
// came from this machine: the owner of the peer's own socket, asked of the
// kernel (sock_diag) by the connection's four addresses. A socket that has
// no owner any more (closed, in TIME_WAIT: the kernel reports those as
// uid 0) or that is not found gives none. Any thread; one netlink
// exchange with the kernel, never a wait on the network.
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace kvn {

struct TcpEnds {
    std::string_view peerAddress;   // textual IPv4 or IPv6 (an IPv4-mapped one counts as IPv4)
    int peerPort = 0;
    std::string_view localAddress;  // this side's address of the connection
    int localPort = 0;
};

std::optional<uid_t> tcpPeerUser(const TcpEnds& ends);

// The peer runs as this process's own (effective) user.
bool tcpPeerIsThisUser(const TcpEnds& ends);

}  // namespace kvn
