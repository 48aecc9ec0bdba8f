#pragma once
// A byte stream between this program and one helper process it started: a
// Unix stream socket in the private run-time folder (mode 0700, see
// runtime_folder.h). The listening end serves exactly one client, the
// process it was told to allow (by SO_PEERCRED: the same user, that
// process or one of its descendants); anybody else who connects is turned
// away and the wait goes on. The socket file is removed once that client is
// in, and again at destruction.
//
// Threads: one thread reads, one writes (callers keep their own order on
// each side); close() may run on any thread and wakes every wait at once
// (an eventfd), after which every operation fails. Writes never raise
// SIGPIPE; a write that makes no progress for the stall limit closes the
// pipe, so a peer that stops reading never holds a writer for long.
#include <cstddef>
#include <memory>
#include <string>

namespace kvn {

class LocalPipe {
public:
    virtual ~LocalPipe() = default;
    // Waits for the allowed client; a negative time-out waits without limit.
    // False on time-out, close or error.
    virtual bool accept(int timeoutMs) = 0;
    // Move exactly `size` bytes (0 succeeds at once); false when the pipe
    // is closed, the peer went or an error came.
    virtual bool readAll(void* buffer, std::size_t size) = 0;
    virtual bool writeAll(const void* buffer, std::size_t size) = 0;
    // Any thread: every current and later operation fails at once.
    virtual void close() = 0;
    // The writing side is done: the peer reads what was written, then the
    // end; reading goes on (a peer still talking never finds the pipe gone).
    virtual void finishWriting() = 0;
    // The process that may connect (a listening end; 0 before it is known).
    virtual void allowPeer(long long pid) = 0;
};

// The listening end at `path`. A path in use by a live listener fails with
// "CreateNamedPipe failed (<errno>)"; a socket file left by a program that
// is gone is replaced. `stallMs` bounds a write without progress.
std::unique_ptr<LocalPipe> listenLocalPipe(const std::string& path, int stallMs, std::string* error);
// The client end connected to `path` (tests and tools; the helper process
// connects by itself).
std::unique_ptr<LocalPipe> connectLocalPipe(const std::string& path, int stallMs, std::string* error);
// The socket path of a channel: <private run-time folder>/<channel>.sock;
// empty without a private folder.
std::string localPipePath(const std::string& channel);

}  // namespace kvn
