#pragma once
// A helper process the kernel keeps away from the network and from the
// user's files and sockets, confined before its program runs so that the
// confinement holds for everything that program starts.
//
// A child of root first becomes an id no other process and no account
// uses (childOfRootId): root's files and the kernel's switches that only
// root may turn are none of a helper's, and no other process may trace or
// signal it as its own. Fence Namespaces: a user namespace of its own (its
// user mapped to a user that is not root inside, so it keeps no capability
// past its exec), mount, IPC and PID namespaces of its own (it is the
// first process of its PID namespace, with a /proc of that namespace
// alone, and sees no other process's shared memory or semaphores), a
// network namespace with no interface up unless it is to reach the
// network, and empty folders covering the places the user's sockets and
// files live (the hidden list: pathname Unix sockets are not
// network-namespaced), with the few folders of the program's it is given
// bound in. Fence SocketFilter, where the kernel offers no such
// namespaces: a seccomp filter that makes no socket but a Unix one
// (socket_filter.h), which the namespaces fence installs too where the
// kernel offers it (letting the Internet's sockets through for a child
// that reaches the network). Under either, Landlock grants only the rules
// (landlock.h).
//
// The child leads a process group of its own and dies with the thread that
// started it (process_group.h). Nothing here waits on the child: a failure
// before its program runs arrives on `failure` (confinementFailure reads
// it), its end on `pidfd`.
#include "platform/landlock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

enum class NetworkFence : std::uint8_t { Namespaces, SocketFilter };

// The user and group a child of root runs as: an id no account names and
// no process ran as when it was chosen, kept in the file that
// keepChildOfRootIdIn named (so that a folder given to such children stays
// theirs across runs) and chosen anew when another process has taken it.
// A folder made for such a child is to be theirs. GUI thread.
unsigned childOfRootId();
void keepChildOfRootIdIn(const std::string& path);

// What this kernel offers, as far as can be told without starting a child
// (whether this user may make namespaces is known only once one is tried).
struct KernelConfinement {
    bool namespaces = false;
    bool seccomp = false;
    int landlockAbi = 0;
};
KernelConfinement kernelConfinement();

struct ConfinedCommand {
    std::string program;                   // absolute path of the executable
    std::vector<std::string> arguments;    // after the program's name
    std::vector<std::string> environment;  // the whole environment, "NAME=value"
    std::vector<int> descriptors;          // become 3, 4, … in the child
    std::vector<LandlockRule> rules;       // all it may reach beside its program
    // Namespaces only: folders covered by empty ones in the child, then
    // folders made inside those (its home, its run-time folder), then
    // folders and files of the program's bound at places made for them
    // inside those (as the outside reaches them, read before the covering):
    // what lies beside the program reaches the child this way, never by a
    // path its covering may hide.
    std::vector<std::string> covered;
    std::vector<std::string> made;
    struct Bound {
        std::string outside;
        std::string inside;
        bool readOnly = false;  // nothing below it written, whatever its rules
    };
    std::vector<Bound> bound;
    // Namespaces only: folders of the program's copied, before the child's
    // program runs, into folders made for it beside them (then bound in),
    // so that what the child changes stays apart until the program takes
    // it back, and no bind of its shows the original's path. Only folders
    // and regular files, at most `mostBytes`.
    struct Copied {
        std::string from;
        std::string into;
        std::uint64_t mostBytes = 0;
    };
    std::vector<Copied> copied;
    // Namespaces only: the child keeps this program's network (its own
    // network namespace otherwise).
    bool reachesNetwork = false;
    std::string workingFolder = "/";
    // Its limits, which everything it starts inherits: the most of its own
    // memory each of its processes may hold (RLIMIT_DATA: private writable
    // memory, the kernel refusing more; 0: unbounded), and how far before
    // this program the kernel's out-of-memory killer ends it (added to this
    // program's oom_score_adj, at most 1000; 0: as this program).
    std::uint64_t mostData = 0;
    int outOfMemoryBefore = 0;
    // A cgroup of its own to start in (helper_cgroup.h), -1 for this
    // program's: under namespaces it is born there (clone3), else it joins
    // before its confinement.
    int cgroup = -1;
    NetworkFence fence = NetworkFence::Namespaces;
    bool socketFilter = true;  // always under the SocketFilter fence
    int landlockAbi = 0;
};

struct ConfinedChild {
    long long pid = 0;
    int pidfd = -1;    // readable once the child has ended
    int output = -1;   // its standard output and error, non-blocking
    int failure = -1;  // confinementFailure; the end alone: its program runs
    bool inCgroup = false;  // born in the command's cgroup (namespaces only)
};

// Starts the child; nullopt with the reason when no child could be made.
// The caller owns the three descriptors.
std::optional<ConfinedChild> startConfined(const ConfinedCommand& command, std::string* error);

// What the child reported on `failure` before its program ran: the step
// and the system's error ("making its namespaces: Operation not
// permitted"); empty once it closed without a word (its program runs);
// nullopt while nothing has come (read again once it is readable).
std::optional<std::string> confinementFailure(int failure);

}  // namespace kvn
