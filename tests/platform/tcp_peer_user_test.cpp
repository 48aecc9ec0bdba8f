#include "platform/tcp_peer_user.h"

#include "platform/confined_child.h"
#include "platform/helper_cgroup.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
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

    OtherProcess(Loopback& server, uid_t user, bool fromBelow, const std::function<bool()>& first = {})
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            if (user != geteuid() && (::setgid(user) != 0 || ::setuid(user) != 0))
                _exit(2);
            if (first && !first())
                _exit(4);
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
    EXPECT_TRUE(socketOfThisProcess(*found));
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

// A helper in a cgroup of its own: the kernel names the cgroup of each of
// its sockets, and that alone places them (here its descriptors are not
// listed: the helper counted is an idle process beside it), while another
// program of this user beside it is still this user's.
TEST(TcpPeerUser, AHelperInACgroupOfItsOwnIsToldApartByIt)
{
    std::string why;
    std::optional<HelperCgroup> cgroup = makeHelperCgroup(0, &why);
    if (!cgroup)
        GTEST_SKIP() << why;
    Loopback server;
    const int folder = cgroup->folder;
    OtherProcess helper(server, geteuid(), true, [folder] {
        const int procs = ::openat(folder, "cgroup.procs", O_WRONLY | O_CLOEXEC);
        return procs >= 0 && ::write(procs, "0", 1) == 1;
    });
    ASSERT_GE(helper.connection, 0);
    const std::optional<TcpPeer> found = tcpPeer(helper.ends);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cgroup, cgroup->id);
    Loopback idle;
    OtherProcess beside(idle, geteuid(), false);
    countAsThisProcess(beside.pid, geteuid(), cgroup->id);
    EXPECT_TRUE(tcpPeerIsThisProcess(helper.ends));
    EXPECT_FALSE(tcpPeerIsThisUser(helper.ends));
    OtherProcess other(server, geteuid(), false);
    EXPECT_TRUE(tcpPeerIsThisUser(other.ends));
    EXPECT_FALSE(tcpPeerIsThisProcess(other.ends));
    stopCountingAsThisProcess(beside.pid);
    EXPECT_EQ(other.end(), 0);
    EXPECT_EQ(beside.end(), 0);
    EXPECT_EQ(helper.end(), 0);
    removeHelperCgroup(*cgroup);
}

// What `judge` says, run in a child of this test as an ordinary account
// (uid 4244 where the test is root), dumpable as such an account's program
// is (a change of id cleared it).
std::string asOrdinaryAccount(const std::function<std::string()>& judge)
{
    int answer[2];
    if (::pipe(answer) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        if (geteuid() == 0 && (::setgid(4244) != 0 || ::setuid(4244) != 0 || ::prctl(PR_SET_DUMPABLE, 1) != 0))
            _exit(2);
        const std::string said = judge();
        (void)!::write(answer[1], said.data(), said.size());
        _exit(0);
    }
    ::close(answer[1]);
    std::string said;
    char text[1024];
    for (ssize_t n; (n = ::read(answer[0], text, sizeof text)) > 0;)
        said.append(text, std::size_t(n));
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

// As an ordinary account: a helper of this user that is not dumpable (its
// descriptors cannot be read) and has no cgroup of its own cannot be told
// apart from this user's other programs, so those count as another
// account's while it runs (fail closed), and a port that asks for no
// login refuses them; once it no longer counts, this user's again. Run in
// a child of this test as uid 4244 where it is root.
TEST(TcpPeerUser, AHelperThatCannotBeToldApartMakesThisUsersProgramsAnotherAccounts)
{
    EXPECT_EQ(asOrdinaryAccount([] {
                  Loopback server;
                  OtherProcess helper(server, geteuid(), true, [] { return ::prctl(PR_SET_DUMPABLE, 0) == 0; });
                  countAsThisProcess(helper.pid, geteuid());
                  OtherProcess other(server, geteuid(), false);
                  std::string said;
                  said += tcpPeerIsThisUser(other.ends) ? "user " : "another ";
                  said += tcpPeerIsThisProcess(other.ends) ? "own " : "not-own ";
                  said += tcpPeerUntold(other.ends) ? "untold " : "told ";
                  stopCountingAsThisProcess(helper.pid);
                  said += tcpPeerIsThisUser(other.ends) ? "user " : "another ";
                  said += tcpPeerUntold(other.ends) ? "untold" : "told";
                  other.end();
                  helper.end();
                  return said;
              }),
              "another not-own untold user told");
}

// As an ordinary account: a helper started as a page host is (confined in
// namespaces of its own, sharing this program's network) that makes itself
// not dumpable: its descriptors are read while its tree is stopped, so its
// connection is this process's own, and another program of this user
// beside it is still this user's.
TEST(TcpPeerUser, AHostOfThisUserThatIsNotDumpableIsReadWhileStopped)
{
    const KernelConfinement kernel = kernelConfinement();
    if (!kernel.namespaces || !kernel.seccomp || kernel.landlockAbi < 6)
        GTEST_SKIP() << "no user namespaces, seccomp filters or Landlock 6 here";
    EXPECT_EQ(asOrdinaryAccount([&kernel]() -> std::string {
                  Loopback server;
                  ConfinedCommand command;
                  command.program = "/usr/bin/python3";
                  command.arguments = {"-c", "import ctypes, socket, time\n"
                                             "ctypes.CDLL(None).prctl(4, 0, 0, 0, 0)\n"
                                             "s = socket.create_connection(('127.0.0.1', " +
                                                 std::to_string(server.port) + "))\n"
                                                                               "time.sleep(30)\n"};
                  command.environment = {"PATH=/usr/bin:/bin"};
                  command.reachesNetwork = true;
                  command.landlockAbi = kernel.landlockAbi;
                  command.rules = {{"/usr", LandlockGrant::ReadExecute}, {"/lib", LandlockGrant::ReadExecute},
                                   {"/lib64", LandlockGrant::ReadExecute}, {"/etc", LandlockGrant::Read},
                                   {"/proc", LandlockGrant::Read}, {"/dev/null", LandlockGrant::Device}};
                  std::string error;
                  const std::optional<ConfinedChild> host = startConfined(command, &error);
                  if (!host)
                      return "not started: " + error;
                  pollfd came{server.listener, POLLIN, 0};
                  if (::poll(&came, 1, 20000) != 1)
                      return "no connection: " + confinementFailure(host->failure).value_or("(no report)");
                  TcpEnds ends;
                  std::string peer, local;
                  const int connection = server.accept(ends, peer, local);
                  countAsThisProcess(host->pid, geteuid());
                  const std::string fd = "/proc/" + std::to_string(host->pid) + "/fd";
                  std::string said = ::access(fd.c_str(), R_OK) == 0 ? "listed " : "";
                  said += tcpPeerIsThisProcess(ends) ? "own " : "not-own ";
                  OtherProcess other(server, geteuid(), false);
                  said += tcpPeerIsThisUser(other.ends) ? "user" : "another";
                  other.end();
                  ::kill(pid_t(host->pid), SIGKILL);
                  ::close(connection);
                  return said;
              }),
              "own user");
}

}  // namespace
}  // namespace kvn
