#pragma once
// A folder's folders and regular files copied into another folder, by open
// descriptors: nothing else is copied (no link, device, pipe or socket),
// nothing is followed (a link met on the way is passed over), and the new
// names are made, never opened where they stand. For a confined child
// given a copy of a folder of the program's (its profile), which the
// program takes back when it ends. Only system calls on the caller's
// stack: a forked child may call it before its program runs.
#include <cstdint>
#include <sys/types.h>

namespace kvn {

struct FolderCopyLimits {
    std::uint64_t mostBytes = 0;  // in all
    unsigned mostDepth = 24;      // folders within folders
    long long owner = -1;         // each made file and folder given to this id (and group); -1: the caller's
};

// Copies what lies below `from` into `to` (both open folders; `to` is
// expected to be empty). 0, or the errno of what failed (EFBIG past the
// bytes, ELOOP past the depth).
int copyFolderContents(int from, int to, const FolderCopyLimits& limits);

}  // namespace kvn
