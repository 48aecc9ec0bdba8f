/*
 * Carries a byte stream between two processes over a Unix socket, one end listening and the other
 * connecting. The listening end takes a single client, which must run as the same user and descend
 * from the process named through allowPeer, then removes its socket file. Both ends move data on a
 * non-blocking descriptor: a call tries the transfer first and polls only when the kernel has
 * nothing to give or no room. Each poll also watches an eventfd, through which close() ends waits
 * in other threads.
 */
#include "platform/local_pipe.h"

#include "platform/runtime_folder.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvn {

namespace {

constexpr int kBufferBytes = 1 << 20;            // each direction
constexpr std::size_t kLargestMove = 1u << 30;   // one call moves at most 1 GiB
// Bounds the climb through parents, at one /proc read per step.
constexpr int kAncestorDepth = 32;

std::string failure(int code) { return "CreateNamedPipe failed (" + std::to_string(code) + ")"; }

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero, which the memset supplies: with Linux's
    // 108-byte sun_path, 107 bytes fit and 108 are refused.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// The parent of a process, from /proc/<pid>/stat ("pid (name) state ppid …";
// the name may hold spaces and parentheses); 0 when unknown.
long long parentOf(long long pid)
{
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%lld/stat", pid);
    FILE* file = std::fopen(name, "re");
    if (!file)
        return 0;
    char text[1024];
    const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = '\0';
    // Searching for the last parenthesis skips any inside the name: "42 (a) b) S 7" leaves " S 7",
    // so the parent is 7.
    const char* close = std::strrchr(text, ')');
    long long parent = 0;
    char state = 0;
    if (!close || std::sscanf(close + 1, " %c %lld", &state, &parent) != 2)
        return 0;
    return parent;
}

// `pid` is `allowed` or one of its descendants.
bool descendsFrom(long long pid, long long allowed)
{
    // With 50 started by 40 and 40 by 30, descendsFrom(50, 30) climbs two steps and succeeds. An
    // unreadable process gives parent 0, which ends the loop as a refusal, as does reaching pid 1.
    for (int depth = 0; pid > 1 && depth < kAncestorDepth; ++depth) {
        if (pid == allowed)
            return true;
        pid = parentOf(pid);
    }
    return false;
}

// Results are ignored: the kernel may cap the sizes, and smaller buffers only mean more waits in
// readAll and writeAll.
void setBuffers(int fd)
{
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kBufferBytes, sizeof kBufferBytes);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kBufferBytes, sizeof kBufferBytes);
}

class UnixPipe : public LocalPipe {
public:
    // A failed eventfd leaves wake_ negative, which listen and connectTo turn into a failure, so
    // no pipe is handed out that close() could not wake.
    UnixPipe(int stallMs) : stallMs_(stallMs), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~UnixPipe() override
    {
        close();
        if (fd_ >= 0)
            ::close(fd_.load());
        closeListener();
        if (wake_ >= 0)
            ::close(wake_);
    }

    bool listen(const std::string& path, std::string* error);
    bool connectTo(const std::string& path, std::string* error);

    bool accept(int timeoutMs) override;
    bool readAll(void* buffer, std::size_t size) override;
    bool writeAll(const void* buffer, std::size_t size) override;
    // Wakes every wait and hangs up, so the peer sees the end at once; the
    // descriptor itself stays open until destruction (other threads may
    // still be polling it).
    void close() override
    {
        // Only the first call acts. The flag is set before fd_ is read, while accept stores fd_
        // before it reads the flag, so a client arriving at the same moment is shut down by at
        // least one of the two.
        if (closed_.exchange(true))
            return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
        const int fd = fd_.load();
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    void finishWriting() override
    {
        // Ends this direction only: the peer reads what was already sent and then sees the end,
        // while readAll here goes on working.
        const int fd = fd_.load();
        if (fd >= 0)
            ::shutdown(fd, SHUT_WR);
    }
    void allowPeer(long long pid) override { allowed_.store(pid); }

private:
    // Waits for `events` on `fd` or the wake; 1 ready, 0 time-out, -1 woken or failed.
    int waitFor(int fd, short events, int timeoutMs);
    bool peerAllowed(int client) const;
    // Does nothing the second time, so accept and the destructor can both call it. listenFd_ and
    // path_ are not atomic, which is why close(), called from other threads, leaves them alone.
    void closeListener()
    {
        if (listenFd_ < 0)
            return;
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(path_.c_str());
    }

    // Longest wait in milliseconds for room to send; writeAll starts it afresh after each bit of
    // progress.
    const int stallMs_;
    // Written by close() and not read back, so it stays readable and ends later waits too, not
    // just the one in progress.
    const int wake_;
    int listenFd_ = -1;
    std::atomic<int> fd_{-1};  // set once, by accept or connect
    std::string path_;
    std::atomic<bool> closed_{false};
    // 0 until allowPeer is called, and 0 admits nobody.
    std::atomic<long long> allowed_{0};
};

int UnixPipe::waitFor(int fd, short events, int timeoutMs)
{
    for (;;) {
        if (closed_.load())
            return -1;
        pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;  // a signal: the remaining time starts over, which only lengthens a wait
        if (n < 0 || (fds[1].revents & POLLIN) || closed_.load())
            return -1;
        if (n == 0)
            return 0;
        // Also reached when poll reports a hang-up or error on `fd`; the caller's next recv, send
        // or accept4 then finds out which.
        return 1;
    }
}

bool UnixPipe::listen(const std::string& path, std::string* error)
{
    sockaddr_un address;
    if (wake_ < 0 || !socketAddress(path, address)) {
        *error = failure(wake_ < 0 ? errno : ENAMETOOLONG);
        return false;
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) {
        *error = failure(errno);
        return false;
    }
    // Binds at most twice: only the first attempt may find a stale file, remove it and go round
    // again.
    for (int attempt = 0;; ++attempt) {
        if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        // Kept now, because the probe's own calls overwrite errno and the message is to give
        // bind's reason.
        const int code = errno;
        // A socket file nobody listens on any more (a program that ended
        // without removing it) is replaced; a live one is in use.
        bool stale = false;
        if (code == EADDRINUSE && attempt == 0) {
            const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            stale = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                    errno == ECONNREFUSED;
            if (probe >= 0)
                ::close(probe);
        }
        // Closed without closeListener, since the file at this path is not this pipe's to remove.
        if (!stale) {
            ::close(listenFd_);
            listenFd_ = -1;
            *error = failure(code);
            return false;
        }
        ::unlink(path.c_str());
    }
    // Set only after bind succeeded, so closeListener unlinks a file this pipe made.
    path_ = path;
    if (::listen(listenFd_, 4) != 0) {
        *error = failure(errno);
        closeListener();
        return false;
    }
    return true;
}

bool UnixPipe::connectTo(const std::string& path, std::string* error)
{
    sockaddr_un address;
    if (wake_ < 0 || !socketAddress(path, address)) {
        *error = "connect failed (" + std::to_string(ENAMETOOLONG) + ")";
        return false;
    }
    // Connects while still blocking, so a full backlog makes it wait instead of failing with
    // EAGAIN; the descriptor turns non-blocking afterwards.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = "connect failed (" + std::to_string(errno) + ")";
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    setBuffers(fd);
    fd_.store(fd);
    return true;
}

bool UnixPipe::peerAllowed(int client) const
{
    // The kernel recorded these credentials when the client connected, so the client cannot state
    // them itself. Both tests must hold: the same effective user, and descent from the allowed
    // process.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    const long long allowed = allowed_.load();
    return credentials.uid == ::geteuid() && allowed > 0 && descendsFrom(credentials.pid, allowed);
}

bool UnixPipe::accept(int timeoutMs)
{
    // Already connected, by an earlier accept or by connectTo: there is nothing to wait for.
    if (fd_.load() >= 0)
        return !closed_.load();
    if (listenFd_ < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, so rejected clients do not extend it: with 500 ms, a
    // stranger turned away after 200 leaves 300. A negative time-out waits without limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        int remaining = -1;
        if (timeoutMs >= 0)
            remaining = int(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        if (waitFor(listenFd_, POLLIN, remaining) != 1)
            return false;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            // The client may have given up between poll and accept4; the descriptor is
            // non-blocking, so this shows as an error and the wait resumes.
            if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED)
                continue;
            return false;
        }
        if (!peerAllowed(client)) {
            ::close(client);  // somebody else: turned away, the wait goes on
            continue;
        }
        setBuffers(client);
        fd_.store(client);
        if (closed_.load())
            ::shutdown(client, SHUT_RDWR);  // closed while it was being accepted
        closeListener();  // nobody else can reach the pipe from now on
        return true;
    }
}

bool UnixPipe::readAll(void* buffer, std::size_t size)
{
    // Succeeds only with the full `size`; on false the buffer may hold a part. A size of 0
    // succeeds without touching the socket.
    auto* at = static_cast<char*>(buffer);
    const int fd = fd_.load();
    while (size > 0) {
        if (closed_.load() || fd < 0)
            return false;
        const ssize_t n = ::recv(fd, at, std::min(size, kLargestMove), MSG_DONTWAIT);
        if (n > 0) {
            at += n;
            size -= std::size_t(n);
            continue;
        }
        if (n == 0)
            return false;  // the peer closed its end
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (waitFor(fd, POLLIN, -1) != 1)
            return false;
    }
    return true;
}

bool UnixPipe::writeAll(const void* buffer, std::size_t size)
{
    const auto* at = static_cast<const char*>(buffer);
    const int fd = fd_.load();
    while (size > 0) {
        if (closed_.load() || fd < 0)
            return false;
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error, where a plain send would raise
        // SIGPIPE and by default end the program.
        const ssize_t n = ::send(fd, at, std::min(size, kLargestMove), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            at += n;
            size -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        const int ready = waitFor(fd, POLLOUT, stallMs_);
        if (ready == 0) {
            // Part of the buffer may already be sent, so the whole pipe is closed and later reads
            // and writes fail too.
            close();  // no progress for the stall limit: the peer stopped reading
            return false;
        }
        if (ready < 0)
            return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<LocalPipe> listenLocalPipe(const std::string& path, int stallMs, std::string* error)
{
    auto pipe = std::make_unique<UnixPipe>(stallMs);
    if (!pipe->listen(path, error))
        return nullptr;
    return pipe;
}

std::unique_ptr<LocalPipe> connectLocalPipe(const std::string& path, int stallMs, std::string* error)
{
    auto pipe = std::make_unique<UnixPipe>(stallMs);
    if (!pipe->connectTo(path, error))
        return nullptr;
    return pipe;
}

std::string localPipePath(const std::string& channel)
{
    // Without a folder the path is empty, which socketAddress refuses, so listening or connecting
    // on it fails with an error.
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return QFile::encodeName(folder).toStdString() + "/" + channel + ".sock";
}

}  // namespace kvn
