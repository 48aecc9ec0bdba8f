#include "platform/tcp_peer_user.h"

#include <arpa/inet.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn {
namespace {

// A listener on loopback and the far end of each connection it accepts.
struct Loopback {
    int listener = -1;
    int port = 0;
    Loopback()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Loopback() { ::close(listener); }

    static int connectTo(int port)
    {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(port));
        return ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? client : -1;
    }
    // The accepted connection and the ends as the server sees them.
    int accept(TcpEnds& ends, std::string& peer, std::string& local)
    {
        const int connection = ::accept(listener, nullptr, nullptr);
        sockaddr_in far{}, near{};
        socklen_t length = sizeof far;
        ::getpeername(connection, reinterpret_cast<sockaddr*>(&far), &length);
        length = sizeof near;
        ::getsockname(connection, reinterpret_cast<sockaddr*>(&near), &length);
        char text[INET_ADDRSTRLEN];
        peer = inet_ntop(AF_INET, &far.sin_addr, text, sizeof text);
        local = inet_ntop(AF_INET, &near.sin_addr, text, sizeof text);
        ends = {peer, ntohs(far.sin_port), local, ntohs(near.sin_port)};
        return connection;
    }
};

// A connection to `server` from another process of this computer, as
// `user`, made by that process or by one below it; held until it ends.
struct OtherProcess {
    pid_t pid = -1;
    int connection = -1;
    TcpEnds ends;
    std::string peer, local;
    int done[2] = {-1, -1};

    OtherProcess(Loopback& server, uid_t user, bool fromBelow)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            if (user != geteuid() && (::setgid(user) != 0 || ::setuid(user) != 0))
                _exit(2);
            const pid_t below = fromBelow ? ::fork() : 0;
            if (below > 0) {
                int status = 0;
                ::waitpid(below, &status, 0);
                _exit(WEXITSTATUS(status));
            }
            char byte = 0;
            const int client = Loopback::connectTo(server.port);
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(done[0], &byte, 1);  // holds the connection until told
            _exit(client >= 0 ? 0 : 3);
        }
        char byte = 0;
        if (pid > 0 && ::read(ready[0], &byte, 1) == 1)
            connection = server.accept(ends, peer, local);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Its exit status once it was told to end.
    int end()
    {
        char byte = 0;
        (void)!::write(done[1], &byte, 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(connection);
        ::close(done[0]);
        ::close(done[1]);
        return WEXITSTATUS(status);
    }
};

// A client inside this process is this user's socket, but no program the
// user runs: not "this user".
TEST(TcpPeerUser, AConnectionOfThisProcessIsNoOtherProgramOfThisUser)
{
    Loopback server;
    const int client = Loopback::connectTo(server.port);
    ASSERT_GE(client, 0);
    TcpEnds ends;
    std::string peer, local;
    const int connection = server.accept(ends, peer, local);
    EXPECT_EQ(tcpPeerUser(ends), geteuid());
    const std::optional<TcpPeer> found = tcpPeer(ends);
    ASSERT_TRUE(found);
    EXPECT_TRUE(socketOfThisProcess(found->inode));
    EXPECT_FALSE(tcpPeerIsThisUser(ends));
    // The program's ports refuse it, by its ends as text and as a socket;
    // a test that is its own servers' client lets it pass.
    EXPECT_TRUE(tcpPeerIsThisProcess(ends));
    EXPECT_TRUE(tcpPeerIsThisProcess(connection));
    letOwnSocketsPassForTests(true);
    EXPECT_FALSE(tcpPeerIsThisProcess(connection));
    letOwnSocketsPassForTests(false);

    TcpEnds wrong = ends;
    wrong.peerPort = ends.peerPort == 65535 ? 1 : ends.peerPort + 1;  // a socket that is not there
    EXPECT_EQ(tcpPeerUser(wrong), std::nullopt);
    EXPECT_FALSE(tcpPeerIsThisProcess(wrong));  // nothing of this machine: a peer elsewhere
    wrong = ends;
    wrong.peerAddress = "::ffff:127.0.0.1";  // the same peer, IPv4-mapped
    EXPECT_EQ(tcpPeerUser(wrong), geteuid());
    wrong.peerAddress = "not an address";
    EXPECT_EQ(tcpPeerUser(wrong), std::nullopt);

    // A peer that closed leaves a socket without an owner: no user, and
    // no telling it from a client of this process that closed at once.
    ::close(client);
    EXPECT_EQ(tcpPeerUser(ends), std::nullopt);
    EXPECT_TRUE(tcpPeerIsThisProcess(ends));
    ::close(connection);
}

// An IPv6 socket that called an IPv4 port by its mapped address
// ("[::ffff:127.0.0.1]") is the same client of this process.
TEST(TcpPeerUser, AClientByAMappedAddressIsThisProcessToo)
{
    Loopback server;
    const int client = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    ASSERT_EQ(inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr), 1);
    address.sin6_port = htons(std::uint16_t(server.port));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    TcpEnds ends;
    std::string peer, local;
    const int connection = server.accept(ends, peer, local);
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_EQ(tcpPeerUser(ends), geteuid());
    EXPECT_TRUE(tcpPeerIsThisProcess(ends));
    EXPECT_TRUE(tcpPeerIsThisProcess(connection));
    ::close(client);
    ::close(connection);
}

// Another process of this computer: one of this user is this user's
// program; one of another account (as root only) that account's, not ours.
TEST(TcpPeerUser, AnotherProcessIsItsOwnersProgram)
{
    for (const uid_t user : {geteuid(), uid_t(4242)}) {
        if (user != geteuid() && geteuid() != 0) {
            std::printf("another account not tried: connecting as one needs root\n");
            continue;
        }
        Loopback server;
        OtherProcess other(server, user, false);
        ASSERT_GE(other.connection, 0);
        EXPECT_EQ(tcpPeerUser(other.ends), user);
        EXPECT_EQ(tcpPeerIsThisUser(other.ends), user == geteuid()) << user;
        EXPECT_FALSE(tcpPeerIsThisProcess(other.ends)) << user;
        EXPECT_FALSE(tcpPeerIsThisProcess(other.connection)) << user;
        EXPECT_EQ(other.end(), 0);
    }
}

// A helper that counts as this process (a page host sharing the network),
// and a process below it, are this process's own, whatever id it runs as;
// once it no longer counts, its own user's program again.
TEST(TcpPeerUser, AHelperThatCountsAsThisProcessIsThisProcess)
{
    for (const uid_t user : {geteuid(), uid_t(4243)}) {
        if (user != geteuid() && geteuid() != 0)
            continue;  // another id needs root
        Loopback server;
        OtherProcess helper(server, user, true);
        ASSERT_GE(helper.connection, 0);
        countAsThisProcess(helper.pid, user);
        EXPECT_TRUE(tcpPeerIsThisProcess(helper.ends)) << user;
        EXPECT_TRUE(tcpPeerIsThisProcess(helper.connection)) << user;
        EXPECT_FALSE(tcpPeerIsThisUser(helper.ends)) << user;
        stopCountingAsThisProcess(helper.pid);
        EXPECT_FALSE(tcpPeerIsThisProcess(helper.ends)) << user;
        EXPECT_EQ(tcpPeerIsThisUser(helper.ends), user == geteuid()) << user;
        EXPECT_EQ(helper.end(), 0);
    }
}

}  // namespace
}  // namespace kvn
