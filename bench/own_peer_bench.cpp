// The cost of judging a connection from another program of this user on
// this computer (the flood's case: its socket is this user's, so this
// process's descriptors are read), in a process holding 1,000 descriptors
// as the program does: a listing for each connection (Fresh, as when each
// is judged alone), against one listing serving a batch accepted before
// it (Batched), beside the kernel's look-up alone (LookUpOnly, the floor).
#include "platform/tcp_peer_user.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kConnections = 64;
// Half this many socket pairs are made, so 500 pairs give 1,000 descriptors; the 64 accepted
// connections come on top. A pair that fails is left out.
constexpr int kHeldDescriptors = 1000;

// Connections from a child process to a loopback listener of this one.
struct Rig {
    // Every descriptor the destructor closes. The accepted connections must stay the last
    // kConnections entries, in accept order, because the constructor finds them by counting back
    // from the end.
    std::vector<int> held;
    std::vector<std::string> peers, locals;
    std::vector<kvn::TcpEnds> ends;
    // Taken once every connection has been accepted, so it is later than all of them and earlier
    // than any judgement that uses it.
    std::chrono::steady_clock::time_point accepted;
    pid_t child = -1;
    int release[2] = {-1, -1};

    Rig()
    {
        for (int i = 0; i < kHeldDescriptors / 2; ++i) {
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0)
                held.insert(held.end(), {pair[0], pair[1]});
        }
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so the kernel picks one at bind; getsockname then writes it back
        // here, where the forked child finds it to connect to.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, kConnections);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        (void)!::pipe(release);
        // The fork comes after listen, so the child's connects complete in the backlog of
        // kConnections even before the parent accepts.
        child = ::fork();
        if (child == 0) {
            for (int i = 0; i < kConnections; ++i) {
                const int client = ::socket(AF_INET, SOCK_STREAM, 0);
                (void)!::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            }
            // Blocks here so that the client sockets stay open while the benchmarks run. The child
            // holds a copy of the pipe's write end too, so it is the byte that wakes it, not an
            // end of file.
            char byte;
            (void)!::read(release[0], &byte, 1);
            // Leaves without running the exit handlers and static destructors copied from the
            // parent.
            _exit(0);
        }
        peers.resize(kConnections);
        locals.resize(kConnections);
        for (int i = 0; i < kConnections; ++i) {
            const int connection = ::accept(listener, nullptr, nullptr);
            sockaddr_in far{}, near{};
            length = sizeof far;
            ::getpeername(connection, reinterpret_cast<sockaddr*>(&far), &length);
            length = sizeof near;
            ::getsockname(connection, reinterpret_cast<sockaddr*>(&near), &length);
            char text[INET_ADDRSTRLEN];
            peers[i] = inet_ntop(AF_INET, &far.sin_addr, text, sizeof text);
            locals[i] = inet_ntop(AF_INET, &near.sin_addr, text, sizeof text);
            held.push_back(connection);
            ends.push_back({});
        }
        // With all pairs made, held has 1,064 entries, so connection i is at 1,064 - 64 + i =
        // 1,000 + i.
        for (int i = 0; i < kConnections; ++i) {
            sockaddr_in far{}, near{};
            length = sizeof far;
            ::getpeername(held[held.size() - kConnections + i], reinterpret_cast<sockaddr*>(&far), &length);
            length = sizeof near;
            ::getsockname(held[held.size() - kConnections + i], reinterpret_cast<sockaddr*>(&near), &length);
            ends[i] = {peers[i], ntohs(far.sin_port), locals[i], ntohs(near.sin_port)};
        }
        accepted = std::chrono::steady_clock::now();
        ::close(listener);
    }
    // The byte must be written before the wait: the child exits only after reading it, and waitpid
    // would otherwise block forever.
    ~Rig()
    {
        (void)!::write(release[1], "x", 1);
        ::waitpid(child, nullptr, 0);
        for (const int fd : held)
            ::close(fd);
    }
};

// Built on the first call and shared by the three benchmarks, then torn down at program exit.
Rig& rig()
{
    static Rig r;
    return r;
}

void BM_OwnPeerLookUpOnly(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::tcpPeer(rig().ends[i++ % kConnections]));
}
BENCHMARK(BM_OwnPeerLookUpOnly);

void BM_OwnPeerFresh(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // The clients belong to the child, so the right answer is false, and true stops the run
        // with an error.
        const bool own = kvn::tcpPeerIsThisProcess(rig().ends[i++ % kConnections], std::chrono::steady_clock::now());
        if (own)
            state.SkipWithError("another process's client judged as this process");
    }
}
BENCHMARK(BM_OwnPeerFresh);

void BM_OwnPeerBatched(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // The same fixed time goes with every call, which is what lets one listing made after it
        // answer for all the connections.
        const bool own = kvn::tcpPeerIsThisProcess(rig().ends[i++ % kConnections], rig().accepted);
        if (own)
            state.SkipWithError("another process's client judged as this process");
    }
}
BENCHMARK(BM_OwnPeerBatched);

}  // namespace

BENCHMARK_MAIN();
