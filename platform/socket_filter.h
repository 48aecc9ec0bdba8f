#pragma once
// A seccomp filter that keeps a process and everything it starts off every
// network: it makes no socket but a Unix one (its pipes and the engine's
// own), and has no io_uring, which could make sockets past the filter.
// Or, for a process that is to reach the network, no socket but those of
// the Internet's two families and the routing tables' netlink, which tells
// the interfaces (no packet socket, no other netlink, no other family of
// the kernel's), and of Unix ones only pairs (socketpair: the engine's
// processes' channels and the program's), none to be named or connected.
// A pair is of Unix sockets under either. Built before a fork; the child
// installs it with no allocation.
#include <cstdint>
#include <linux/filter.h>
#include <vector>

namespace kvn {

// Whether this kernel takes seccomp filters. Any thread.
bool seccompFiltersOffered();

enum class SocketsAllowed : std::uint8_t { UnixOnly, UnixAndInternet };

class SocketFilter {
public:
    explicit SocketFilter(SocketsAllowed allowed = SocketsAllowed::UnixOnly);
    // In the forked child, after no-new-privileges is set (landlock.h does):
    // 0, or the errno of the failure.
    int installInChild() const;

private:
    std::vector<sock_filter> program_;
    sock_fprog header_{};
};

}  // namespace kvn
