/*
 * Walks the source tree depth first and recreates its folders and regular files under the target.
 * copyFolderContents sets up one buffer and one byte count, copyLevel reads a folder and calls
 * itself for each subfolder, and copyFile moves the bytes. Names are resolved relative to open
 * descriptors, one component at a time. The first error passed up stops the whole walk, and what
 * was made until then stays.
 */
#include "platform/folder_copy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn {

namespace {

// A record of getdents64.
struct FolderEntry {
    // Laid out as the kernel writes it. The name runs on past the one declared byte to its
    // terminating zero, and length is the distance to the next record.
    std::uint64_t inode;
    std::int64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
};

struct CopyState {
    const FolderCopyLimits& limits;
    char* buffer;
    std::size_t bufferSize;
    // Counted over the whole tree, not per file.
    std::uint64_t copied = 0;
};

// The caller passes errno by value, so it is read before close can change it.
int closing(int fd, int error)
{
    ::close(fd);
    return error;
}

int given(int fd, const CopyState& state)
{
    if (state.limits.owner >= 0 && ::fchown(fd, uid_t(state.limits.owner), gid_t(state.limits.owner)) != 0)
        return errno;
    return 0;
}

int copyFile(int from, int to, const char* name, CopyState& state)
{
    // The name may have come to mean something else since copyLevel looked at it. O_NONBLOCK keeps
    // the open from hanging on a pipe, and the fstat below judges what was really opened.
    const int source = ::openat(from, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0)
        return errno == EACCES || errno == ELOOP || errno == ENOENT ? 0 : errno;  // not ours to copy, or gone
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode))
        return closing(source, 0);  // no regular file after all
    // O_EXCL makes an existing name an error (EEXIST) instead of overwriting it. The source's
    // permission bits are not carried over.
    const int made = ::openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0)
        return closing(source, errno);
    int error = given(made, state);
    while (error == 0) {
        const ssize_t n = ::read(source, state.buffer, state.bufferSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        // Counted before writing, so the limit is not exceeded on disk. With mostBytes 100000 and
        // a file of 150000, the first 65536 bytes are written; the second read brings the count to
        // 131072 and ends in EFBIG. The default limit of 0 fails at the first byte.
        if ((state.copied += std::uint64_t(n)) > state.limits.mostBytes) {
            error = EFBIG;
            break;
        }
        // A write may take only part of the buffer, so the rest is offered again; an interrupted
        // write is simply repeated.
        for (ssize_t done = 0; done < n && error == 0;) {
            const ssize_t wrote = ::write(made, state.buffer + done, std::size_t(n - done));
            if (wrote < 0 && errno != EINTR)
                error = errno;
            else if (wrote > 0)
                done += wrote;
        }
    }
    ::close(source);
    return closing(made, error);
}

int copyLevel(int from, int to, unsigned depth, CopyState& state)
{
    if (depth > state.limits.mostDepth)
        return ELOOP;
    // Aligned for the 64-bit fields of the records. Each level of recursion has its own 4 KiB
    // here, so mostDepth also bounds the stack used.
    alignas(8) char entries[4096];
    for (;;) {
        // The raw call is used because opendir would allocate from the heap, which a child forked
        // from a threaded process must not rely on.
        const long got = ::syscall(SYS_getdents64, from, entries, sizeof entries);
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const FolderEntry*>(entries + at);
            // Advanced before any continue below, or a skipped entry would be read forever.
            at += entry->length;
            const char* name = entry->name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            struct stat info {};
            if (::fstatat(from, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone meanwhile
            int error = 0;
            if (S_ISREG(info.st_mode)) {
                error = copyFile(from, to, name, state);
            } else if (S_ISDIR(info.st_mode)) {
                // Opened before the target folder is made, so a folder that cannot be opened
                // leaves no empty copy behind.
                const int inner = ::openat(from, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner < 0)
                    continue;  // not ours to copy, or gone
                if (::mkdirat(to, name, 0700) != 0)
                    return closing(inner, errno);
                const int made = ::openat(to, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (made < 0)
                    return closing(inner, errno);
                error = given(made, state);
                if (error == 0)
                    error = copyLevel(inner, made, depth + 1, state);
                ::close(made);
                ::close(inner);
            }
            if (error != 0)
                return error;
        }
    }
}

}  // namespace

int copyFolderContents(int from, int to, const FolderCopyLimits& limits)
{
    char buffer[64 * 1024];
    CopyState state{limits, buffer, sizeof buffer};
    // Its own reading position: the caller's descriptor is read from its start.
    const int start = ::openat(from, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (start < 0)
        return errno;
    const int error = copyLevel(start, to, 0, state);
    ::close(start);
    return error;
}

}  // namespace kvn
