/*
 * Lets processes of one user share a mutex and a block of memory through files, with flock showing
 * who still uses each file. A holder keeps a shared lock, so a non-blocking exclusive lock
 * succeeds just when no other holder is left; closing uses this to decide whether the name goes
 * too. A KernelMutex is opened first, and a MappedRegion is then created or opened in that mutex's
 * folder. The region keeps a copy of the mutex, because its destruction locks it again. Both keep
 * their state behind a shared pointer, so unmapping and closing wait for the last copy.
 */
#include "vcam/kernel_objects.h"

#include "platform/runtime_dir/runtime_dir.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace softcam {

namespace {

constexpr std::uint32_t kMutexMagic = 0x4B56434D;  // "KVCM"
constexpr int kOpenAttempts = 8;                    // a file replaced while we waited is opened again

// The mutex file's content.
struct SharedMutex {
    // Processes map this struct straight from the file, so those that share a folder must agree on
    // its layout. KernelMutex::open reads the magic before it trusts the mutex behind it.
    std::uint32_t magic;
    pthread_mutex_t mutex;
};

// A regular file of ours that nobody else may read or write.
bool safeFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0; }

// Inode and device are compared because a name can be unlinked and made again while fd still
// refers to the old file; a lock on that old file would mean nothing to those who open the name
// now.
bool samePath(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

// The file at `path` with a shared flock, checked; -1 (errno set) when
// there is none or it is not safe.
int openHeld(const std::string& path)
{
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // The flock belongs to the open file, so a descriptor inherited through exec would keep it
        // held; O_CLOEXEC prevents that.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st {};
        if (flock(fd, LOCK_SH) != 0 || fstat(fd, &st) != 0 || !safeFile(st)) {
            ::close(fd);
            // KernelMutex::open takes ENOENT as leave to create the file, so a refusal must set
            // another code, after close, which may change errno.
            errno = EACCES;
            return -1;
        }
        if (samePath(fd, path))
            return fd;
        ::close(fd);  // removed or replaced while we waited for the lock
    }
    errno = EAGAIN;
    return -1;
}

// Closes a held file; the last holder removes its name.
void closeHeld(int fd, const std::string& path)
{
    // The name is removed before the close, while the exclusive lock is held: an opener waiting in
    // openHeld then gets its lock, finds that samePath fails and tries again.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && samePath(fd, path))
        unlink(path.c_str());
    ::close(fd);
}

bool initMutex(SharedMutex& shared)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    // Robust makes a lock return EOWNERDEAD after its holder died, where waiters would otherwise
    // hang; error checking makes a second lock by the same thread fail instead of deadlocking.
    const bool ok = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK) == 0 &&
                    pthread_mutex_init(&shared.mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    shared.magic = kMutexMagic;
    return ok;
}

// A new, initialised mutex file under a name of its own, then linked in
// place whole: nobody ever sees it half made.
int createMutexFile(const std::string& folder, const std::string& path)
{
    // A sender's and a receiver's threads make theirs at once: one serial each.
    static std::atomic<unsigned> serial{0};
    const std::string made = folder + "/.NamedMutex." + std::to_string(getpid()) + "." + std::to_string(++serial);
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // The shared lock is taken before the file gets its public name. Otherwise another process
    // could open and close it in between, find no other holder and remove it.
    bool ok = fchmod(fd, 0600) == 0 && flock(fd, LOCK_SH) == 0 && ftruncate(fd, sizeof(SharedMutex)) == 0;
    if (ok) {
        void* view = mmap(nullptr, sizeof(SharedMutex), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ok = view != MAP_FAILED && initMutex(*static_cast<SharedMutex*>(view));
        if (view != MAP_FAILED)
            munmap(view, sizeof(SharedMutex));
    }
    // link fails with EEXIST when the name is taken, where rename would replace a mutex that
    // others already use. The file lives on under the public name after the private one is
    // unlinked.
    const bool linked = ok && link(made.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    unlink(made.c_str());
    if (!linked) {
        ::close(fd);
        // The unlink above may have changed errno, and the caller retries on EEXIST, so the link's
        // own error is restored; a failed setup gives EIO, which ends the attempt.
        errno = ok ? linkError : EIO;
        return -1;
    }
    return fd;
}

}  // namespace

std::string instanceFolder(const std::string& instanceName)
{
    return kvn::rundir::privateSubfolder(kvn::rundir::runtimeFolder().path, instanceName);
}

// ---- KernelMutex

struct KernelMutex::State {
    int fd = -1;
    SharedMutex* shared = nullptr;
    std::string folder;
    std::string path;
    ~State()
    {
        if (shared)
            munmap(shared, sizeof(SharedMutex));
        if (fd >= 0)
            closeHeld(fd, path);
    }
};

KernelMutex KernelMutex::open(const std::string& instanceName)
{
    KernelMutex mutex;
    const std::string folder = instanceFolder(instanceName);
    if (folder.empty())
        return mutex;
    const std::string path = folder + "/NamedMutex";
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        int fd = openHeld(path);
        if (fd < 0 && errno == ENOENT) {
            fd = createMutexFile(folder, path);
            if (fd < 0 && errno == EEXIST)
                continue;  // another process made it first: open theirs
        }
        if (fd < 0)
            return mutex;
        struct stat st {};
        void* view = MAP_FAILED;
        // Touching a mapping beyond the end of its file raises SIGBUS, so a file too short for the
        // struct is not mapped.
        if (fstat(fd, &st) == 0 && std::size_t(st.st_size) >= sizeof(SharedMutex))
            view = mmap(nullptr, sizeof(SharedMutex), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The state owns the descriptor before the magic is checked, so the refusal below closes
        // it as well.
        auto state = std::make_shared<State>();
        state->fd = fd;
        state->folder = folder;
        state->path = path;
        if (view == MAP_FAILED || static_cast<SharedMutex*>(view)->magic != kMutexMagic) {
            if (view != MAP_FAILED)
                munmap(view, sizeof(SharedMutex));
            return mutex;  // not a mutex of ours: refused (and closed)
        }
        state->shared = static_cast<SharedMutex*>(view);
        mutex.state_ = std::move(state);
        return mutex;
    }
    return mutex;
}

bool KernelMutex::lock() const
{
    if (!state_)
        return false;
    const int result = pthread_mutex_lock(&state_->shared->mutex);
    // The lock is already held here. Unlocking without marking the mutex consistent would make it
    // unusable for good. Callers are not told, so the data it guards may be half written.
    if (result == EOWNERDEAD)
        return pthread_mutex_consistent(&state_->shared->mutex) == 0;  // its holder died: ours now
    return result == 0;
}

void KernelMutex::unlock() const
{
    if (state_)
        pthread_mutex_unlock(&state_->shared->mutex);
}

const std::string& KernelMutex::folder() const
{
    static const std::string none;
    return state_ ? state_->folder : none;
}

// ---- MappedRegion

struct MappedRegion::State {
    int fd = -1;
    std::uint8_t* view = nullptr;
    std::size_t size = 0;
    std::string path;
    KernelMutex mutex;
    // The hold refers to the member mutex, which is destroyed after this body, so the unlock still
    // finds it alive.
    ~State()
    {
        // The removal is decided under the mutex, as creations are.
        MutexHold hold(mutex);
        if (view)
            munmap(view, size);
        if (fd >= 0)
            closeHeld(fd, path);
    }
};

MappedRegion MappedRegion::create(const KernelMutex& mutex, std::size_t size, Made* made)
{
    *made = Made::Failed;
    MappedRegion region;
    if (!mutex.valid() || size == 0)
        return region;
    const std::string path = mutex.folder() + "/SharedMemory";
    if (const int old = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC); old >= 0) {
        struct stat st {};
        // An exclusive lock that is refused proves a living holder; one that is granted proves the
        // file is a leftover.
        if (flock(old, LOCK_EX | LOCK_NB) != 0) {
            ::close(old);
            *made = Made::Exists;  // a sender or a receiver holds it
            return region;
        }
        const bool ours = fstat(old, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
        if (ours && samePath(old, path))
            unlink(path.c_str());  // nobody holds it: left by a process that ended
        ::close(old);
        if (!ours)
            return region;
    } else if (errno != ENOENT) {
        return region;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return region;
    void* view = MAP_FAILED;
    if (fchmod(fd, 0600) == 0 && flock(fd, LOCK_SH) == 0 && ftruncate(fd, off_t(size)) == 0)
        view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        unlink(path.c_str());
        ::close(fd);
        return region;
    }
    auto state = std::make_shared<State>();
    state->fd = fd;
    state->view = static_cast<std::uint8_t*>(view);
    state->size = size;
    state->path = path;
    state->mutex = mutex;
    region.state_ = std::move(state);
    *made = Made::Created;
    return region;
}

MappedRegion MappedRegion::open(const KernelMutex& mutex)
{
    MappedRegion region;
    if (!mutex.valid())
        return region;
    const std::string path = mutex.folder() + "/SharedMemory";
    const int fd = openHeld(path);
    if (fd < 0)
        return region;
    struct stat st {};
    void* view = MAP_FAILED;
    // mmap refuses a length of 0, so an empty file ends as an invalid region.
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        view = mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        closeHeld(fd, path);
        return region;
    }
    auto state = std::make_shared<State>();
    state->fd = fd;
    state->view = static_cast<std::uint8_t*>(view);
    state->size = std::size_t(st.st_size);
    state->path = path;
    state->mutex = mutex;
    region.state_ = std::move(state);
    return region;
}

std::uint8_t* MappedRegion::view() const { return state_ ? state_->view : nullptr; }

std::size_t MappedRegion::size() const { return state_ ? state_->size : 0; }

}  // namespace softcam
