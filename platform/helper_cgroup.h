#pragma once
// A cgroup (v2) of its own for a helper process, made below the program's
// own where this machine lets the program make cgroups (root, or a user
// whose cgroup the service manager delegated). The kernel keeps with every
// socket the cgroup of the process that made it (sock_diag reports it), so
// a helper started in its cgroup, which its confinement keeps it from
// leaving (Landlock gives it the cgroup files to read only), is told apart
// from every other process of this user by a fact the kernel vouches for
// (tcp_peer_user.h). Where the memory controller is delegated too, its
// processes' memory is bounded there as a whole. No cgroup where none can
// be made: callers count what they cannot tell apart as another account's.
// Any thread.
#include <cstdint>
#include <optional>
#include <string>

namespace kvn {

struct HelperCgroup {
    std::string path;       // its folder in the cgroup2 hierarchy
    std::uint64_t id = 0;   // as the kernel names it for sockets (INET_DIAG_CGROUP_ID)
    int folder = -1;        // its folder, open (clone3's CLONE_INTO_CGROUP)
    bool memoryBounded = false;  // memory.max holds for it
};

// A new cgroup for a helper, its memory bounded to `mostBytes` where the
// controller is delegated (0: not asked); nullopt with the reason.
std::optional<HelperCgroup> makeHelperCgroup(std::uint64_t mostBytes, std::string* why);

// Its memory bound moved (memory.max), where it has one. Not the GUI
// thread: a lower bound has the kernel reclaim before it returns.
void boundHelperMemory(const HelperCgroup& cgroup, std::uint64_t mostBytes);

// Removed once its processes have ended (its folder closed); any thread.
void removeHelperCgroup(HelperCgroup& cgroup);

}  // namespace kvn
