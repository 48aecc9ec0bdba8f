#pragma once
// The sockets a process and every process below it hold open, by their
// inodes, as the kernel's descriptor tables have them: read from
// /proc/<pid>/fd where this process may list it, and for a process that
// is not dumpable (its /proc files are root's), which a helper of this
// user in a user namespace of its own is, through its descriptors
// themselves (pidfd_getfd, which the owner of that namespace may use).
// Such a tree is stopped while it is read (SIGSTOP, then SIGCONT), so that
// no socket can move from a descriptor not yet read to one already read.
// Any thread; it waits for the tree to stop (at most a fraction of a
// second).
#include <sys/types.h>
#include <unordered_set>

namespace kvn {

// Adds the socket inodes of `pid` and of every process below it; false
// when some process's descriptors could not be read (the kernel refused,
// or the tree did not stop in time).
bool treeSockets(long long pid, std::unordered_set<ino_t>& inodes);

// The socket inodes of this process's own descriptors; false when
// /proc/self/fd cannot be read.
bool thisProcessSockets(std::unordered_set<ino_t>& inodes);

}  // namespace kvn
