#pragma once
// Which user of this machine runs the other end of a TCP connection that
// came from this machine: the owner of the peer's own socket, asked of the
// kernel (sock_diag) by the connection's four addresses. A socket that has
// no owner any more (closed, in TIME_WAIT: the kernel reports those as
// uid 0) or that is not found gives none. Any thread; one netlink
// exchange with the kernel, never a wait on the network, and a look at this
// process's own descriptors.
#include <chrono>
#include <cstdint>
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

// The peer's socket as the kernel reports it: its owner, its inode and the
// cgroup (v2) its process was in when it made it (0: not reported).
struct TcpPeer {
    uid_t user = 0;
    ino_t inode = 0;
    std::uint64_t cgroup = 0;
};
std::optional<TcpPeer> tcpPeer(const TcpEnds& ends);
std::optional<uid_t> tcpPeerUser(const TcpEnds& ends);

// Whether a socket is one of this process's own open descriptors
// (/proc/self/fd) or a helper's that counts as this process.
bool socketOfThisProcess(const TcpPeer& peer);

// The peer is another program of this process's own (effective) user: its
// socket is that user's and not one of this process's own. A client inside
// the program (a Browser input's page host, or any other client that
// counts as this process) is no program the user runs: it is judged as a
// caller from elsewhere. So is a socket of this user's that cannot be told
// apart from a helper's (fail closed): one whose helper is not dumpable,
// runs as this user and has no cgroup of its own (its descriptors cannot
// be read, and nothing else of it is the kernel's word).
bool tcpPeerIsThisUser(const TcpEnds& ends);

// The peer is this process itself (a Browser input's page host, which
// counts as this process, or any other client inside the program), whatever
// the addresses: its socket is one of this process's own. A client of this
// machine whose socket has no owner any more (it closed at once) or that
// the kernel cannot be asked about counts as this process too: it cannot
// be told apart. A peer on another machine is not. A socket of this user's
// that cannot be told apart from a helper's is not this process's: it is
// another account's (tcpPeerIsThisUser). The program's ports refuse such a
// peer before any other check. `accepted`: when the
// connection came off the listener (or any time after); one listing of this
// process's descriptors serves every connection accepted before it began.
bool tcpPeerIsThisProcess(const TcpEnds& ends,
                          std::chrono::steady_clock::time_point accepted = std::chrono::steady_clock::now());
// The same of a connected socket's own ends (an accepted connection).
bool tcpPeerIsThisProcess(int connectedSocket,
                          std::chrono::steady_clock::time_point accepted = std::chrono::steady_clock::now());

// The peer is of this user's but cannot be told apart from a helper's (see
// tcpPeerIsThisUser): a port that asks for no login (the TCP API) refuses
// it as it refuses this process's own (fail closed).
bool tcpPeerUntold(const TcpEnds& ends,
                   std::chrono::steady_clock::time_point accepted = std::chrono::steady_clock::now());

// A helper process of ours whose sockets count as this process's own, as
// do those of every process below it (a page host that draws pages from
// the network, which shares this program's network; the Python host, the
// plug-in host), while it runs; `user` is the id it runs as and `cgroup`
// the id of a cgroup of its own it cannot leave (helper_cgroup.h), 0 for
// none. Any thread.
void countAsThisProcess(long long pid, uid_t user, std::uint64_t cgroup = 0);
void stopCountingAsThisProcess(long long pid);

// Test programs that are their own servers' clients let this process's
// sockets pass tcpPeerIsThisProcess. Called by tests alone.
void letOwnSocketsPassForTests(bool pass);

}  // namespace kvn
