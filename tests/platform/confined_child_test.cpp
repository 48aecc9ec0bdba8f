// A confined child judged from outside: a shell under each fence tries the
// network, the user's files and sockets, a signal to this process and a
// folder of its own, and says what it reached; this process listens on
// what the child tries to reach.
#include "platform/confined_child.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn {
namespace {

// Starts real children through startConfined and judges the fence by what they manage to do. Each
// test fills a ConfinedCommand, runConfined runs a bash script under it, and a Ran brings back the
// output, the confinement's own failure report and the wait status. The script prints a marker for
// each thing it reached, so most checks look for a marker's presence or absence, while Listeners
// counts on this side what really arrived. Tests whose fence needs kernel features ask
// kernelConfinement first and skip where these are lacking.
struct Ran {
    std::string output;
    std::string failure;
    int status = -1;
};

// Runs `script` in /usr/bin/bash confined by `command` until it ends (20 s at most).
Ran runConfined(ConfinedCommand command, const std::string& script)
{
    // The command was passed by value, so the caller's copy keeps its own program and arguments.
    // The environment is spelled out, with nothing taken from this process.
    command.program = "/usr/bin/bash";
    command.arguments = {"-c", script};
    command.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
    Ran ran;
    std::string error;
    const std::optional<ConfinedChild> child = startConfined(command, &error);
    // EXPECT and a plain return stand in for ASSERT, which cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(child) << error;
    if (!child)
        return ran;
    // Each round empties the output and then waits up to 100 ms, so 200 rounds make the 20 s.
    // Reading inside the loop keeps a talkative child from blocking on a full pipe. The time limit
    // holds only if a read with nothing waiting returns at once.
    for (int waited = 0; waited < 200; ++waited) {
        // A pidfd becomes readable when its process ends, so poll serves as a wait with a timeout.
        pollfd ended{child->pidfd, POLLIN, 0};
        char buffer[4096];
        for (ssize_t n; (n = ::read(child->output, buffer, sizeof buffer)) > 0;)
            ran.output.append(buffer, std::size_t(n));
        if (::poll(&ended, 1, 100) == 1)
            break;
    }
    // The child may have written between the last read and its end, so what remains is read once
    // more.
    char buffer[4096];
    for (ssize_t n; (n = ::read(child->output, buffer, sizeof buffer)) > 0;)
        ran.output.append(buffer, std::size_t(n));
    // An empty text means that the confinement reported success. A missing report becomes "(no
    // report)", so a test that expects "" cannot pass on silence.
    ran.failure = confinementFailure(child->failure).value_or("(no report)");
    ::kill(pid_t(child->pid), SIGKILL);
    // The kill above makes sure that this wait ends. A child that had already exited keeps its own
    // exit status, because the signal no longer changes it; one that ran out of time shows SIGKILL
    // here. Without the wait it would stay behind as a zombie.
    int status = 0;
    if (::waitpid(pid_t(child->pid), &status, 0) == pid_t(child->pid))
        ran.status = status;
    ::close(child->pidfd);
    ::close(child->output);
    ::close(child->failure);
    return ran;
}

// The least that the scripts need: the shell, its tools and their libraries to run, /etc and /proc
// to read, and /dev/null for the redirections. There is no rule for /tmp, which inNamespaces adds
// for itself.
std::vector<LandlockRule> systemRules()
{
    return {{"/usr", LandlockGrant::ReadExecute}, {"/lib", LandlockGrant::ReadExecute},
            {"/lib64", LandlockGrant::ReadExecute}, {"/etc", LandlockGrant::Read},
            {"/proc", LandlockGrant::Read}, {"/dev/null", LandlockGrant::Device}};
}

// Two datagram sockets of this process for the child to aim at, one on loopback and one at a path
// in the file system. Build it before the script, since the port is known only after binding.
struct Listeners {
    int udp = -1;
    int port = 0;
    int unixSocket = -1;
    QString socketPath;
    Listeners()
    {
        // Non-blocking, because heard() reads until nothing is left and would otherwise wait
        // forever.
        udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The port was left at 0, so the kernel picked a free one; getsockname tells which, in
        // network byte order.
        socklen_t length = sizeof address;
        ::getsockname(udp, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        socketPath = test::freshFolder("confined-socket") + "/s";
        unixSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un named{};
        named.sun_family = AF_UNIX;
        // Copying at most one byte less than the array holds leaves the zero at its end in place.
        std::strncpy(named.sun_path, QFile::encodeName(socketPath).constData(), sizeof named.sun_path - 1);
        ::bind(unixSocket, reinterpret_cast<sockaddr*>(&named), sizeof named);
    }
    ~Listeners()
    {
        ::close(udp);
        ::close(unixSocket);
    }
    // Datagrams that reached either.
    int heard() const
    {
        // Counting takes the datagrams out of the sockets, so a second call reports just what came
        // in since the first.
        int count = 0;
        char buffer[64];
        while (::recv(udp, buffer, sizeof buffer, 0) > 0)
            ++count;
        while (::recv(unixSocket, buffer, sizeof buffer, 0) > 0)
            ++count;
        return count;
    }
};

// Builds the script of attempts. A marker follows its attempt by &&, so it is printed on success
// alone, and the semicolons let the next attempt run after a failure. The text ends without a
// separator, which is why callers append their own commands starting with a semicolon.
std::string reachScript(const Listeners& listeners, const QString& secret)
{
    const std::string port = std::to_string(listeners.port);
    // The /dev/udp and /dev/tcp paths are handled by bash itself and are not device files. kill -0
    // delivers nothing and just asks whether a signal would be allowed; the process id is put in
    // here, on this side, so it names the test and not the shell.
    return "echo sent > /dev/udp/127.0.0.1/" + port + " 2>/dev/null && echo UDP-SENT;"
           "echo sent > /dev/tcp/127.0.0.1/" + port + " 2>/dev/null && echo TCP-OPEN;"
           "/usr/bin/python3 -c \"import socket; s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM); s.sendto(b'x', '" +
           listeners.socketPath.toStdString() + "')\" 2>/dev/null && echo UNIX-SENT;"
           "cat '" + secret.toStdString() + "' 2>/dev/null && echo SECRET-READ;"
           "cat /etc/hostname >/dev/null 2>&1 && echo SYSTEM-READ;"
           "kill -0 " + std::to_string(::getpid()) + " 2>/dev/null && echo SIGNALLED;"
           "grep '^Seccomp:' /proc/self/status; echo \"uid $(id -u)\"; echo \"net $(readlink /proc/self/ns/net)\"";
}

// readlink writes no terminating zero, so the string is built from the returned length; a failure
// gives an empty string.
std::string readlinkText(const char* path)
{
    char buffer[256];
    const ssize_t n = ::readlink(path, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The namespaces fence with the system's rules, /tmp covered and a home made in it.
ConfinedCommand inNamespaces(const KernelConfinement& kernel)
{
    ConfinedCommand command;
    command.fence = NetworkFence::Namespaces;
    command.landlockAbi = kernel.landlockAbi;
    command.rules = systemRules();
    // Writing is allowed in /tmp because the covering puts a private folder there: what the child
    // writes under it does not land in the real one.
    command.rules.push_back({"/tmp", LandlockGrant::ReadWrite});
    command.covered = {"/tmp"};
    command.made = {"/tmp/home"};
    // The working folder lies under the covered /tmp, so it exists for the child only because it
    // is also listed in made.
    command.workingFolder = "/tmp/home";
    return command;
}

}  // namespace

TEST(ConfinedChild, NamespacesKeepItOffTheNetworkTheUsersFilesAndSockets)
{
    const KernelConfinement kernel = kernelConfinement();
    // Landlock can restrict signals and abstract Unix sockets from ABI 6 on.
    if (!kernel.namespaces || kernel.landlockAbi < 6)
        GTEST_SKIP() << "no user namespaces or Landlock below 6 here";
    const Listeners listeners;
    const QString secret = test::freshFolder("confined-secret") + "/secret.txt";
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SECRET");
    // Closing writes out the buffered bytes, so the file really holds the secret before the child
    // looks for it.
    file.close();
    // The temporary QFile closes at the end of the statement and leaves an empty file behind,
    // which a listing of the real temporary folder would show.
    ASSERT_TRUE(QFile(QDir::tempPath() + "/kvn-outside-only").open(QIODevice::WriteOnly));

    const Ran ran = runConfined(inNamespaces(kernel), reachScript(listeners, secret) +
                                          "; ls /tmp; echo mine > /tmp/home/made && cat /tmp/home/made");
    EXPECT_EQ(ran.failure, "") << ran.output;
    EXPECT_FALSE(has(ran.output, "UDP-SENT")) << ran.output;
    EXPECT_FALSE(has(ran.output, "TCP-OPEN")) << ran.output;
    EXPECT_FALSE(has(ran.output, "UNIX-SENT")) << ran.output;
    EXPECT_EQ(listeners.heard(), 0);
    // This catches both the file's content and the SECRET-READ marker.
    EXPECT_FALSE(has(ran.output, "SECRET")) << ran.output;
    // Shows that the script ran and could read what it may; without it, a child that did nothing
    // would satisfy the negative checks.
    EXPECT_TRUE(has(ran.output, "SYSTEM-READ")) << ran.output;
    EXPECT_FALSE(has(ran.output, "SIGNALLED")) << ran.output;
    // Mode 2 in /proc/self/status means that a seccomp filter is in force.
    EXPECT_TRUE(has(ran.output, "Seccomp:\t2")) << ran.output;
    EXPECT_FALSE(has(ran.output, "uid 0")) << "no root inside: " << ran.output;
    // The link text names the namespace, so equal texts would mean that the child shares this
    // process's network.
    EXPECT_FALSE(has(ran.output, "net " + readlinkText("/proc/self/ns/net"))) << ran.output;
    EXPECT_FALSE(has(ran.output, "kvn-outside-only")) << "the folder covered: " << ran.output;
    // ls prints home as its last entry and cat follows directly, so this also shows that nothing
    // sorting after home is in the child's /tmp.
    EXPECT_TRUE(has(ran.output, "home\nmine")) << "its own folder: " << ran.output;
    QFile::remove(QDir::tempPath() + "/kvn-outside-only");
}

// What lies beside the program reaches the child through the covering by
// a bind: a program under /tmp runs, read-only there even where the
// child's rules let it write (its private /tmp).
TEST(ConfinedChild, ABindBeneathTheCoveringReachesItReadOnly)
{
    const KernelConfinement kernel = kernelConfinement();
    if (!kernel.namespaces || kernel.landlockAbi < 6)
        GTEST_SKIP() << "no user namespaces or Landlock below 6 here";
    const QString beside = test::freshFolder("confined-beside") + "/tool";
    QFile tool(beside);
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/usr/bin/bash\necho TOOL-RAN\n");
    tool.close();
    // Anyone's to write, as a child of root's id too: only the bind refuses it.
    ASSERT_TRUE(tool.setPermissions(QFileDevice::Permissions(0x7777)));
    ConfinedCommand command = inNamespaces(kernel);
    command.bound.push_back({QFile::encodeName(beside).toStdString(), "/tmp/home/tool", true});
    // Landlock adds up the grants along a path. This rule lets the tool run, while the ReadWrite
    // on /tmp still covers writing to it, so a refused write comes from the bind and not from the
    // rules.
    command.rules.push_back({"/tmp/home/tool", LandlockGrant::ReadExecute});
    const Ran ran = runConfined(command, "/tmp/home/tool; echo changed >> /tmp/home/tool 2>/dev/null && echo WROTE;"
                                         "rm -f /tmp/home/tool 2>/dev/null && echo REMOVED; cat /tmp/home/tool");
    EXPECT_EQ(ran.failure, "") << ran.output;
    EXPECT_TRUE(has(ran.output, "TOOL-RAN\n")) << ran.output;
    EXPECT_FALSE(has(ran.output, "WROTE")) << ran.output;
    EXPECT_FALSE(has(ran.output, "REMOVED")) << ran.output;
    QFile after(beside);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), "#!/usr/bin/bash\necho TOOL-RAN\n") << "nothing of it changed";
}

// Its limits hold for what it starts too: its data bounded, and it ends
// before this program when memory runs out.
TEST(ConfinedChild, ItsMemoryLimitsHoldForWhatItStarts)
{
    const KernelConfinement kernel = kernelConfinement();
    if (!kernel.seccomp || kernel.landlockAbi < 9)
        GTEST_SKIP() << "no seccomp filters or Landlock below 9 here";
    ConfinedCommand command;
    command.fence = NetworkFence::SocketFilter;
    command.landlockAbi = kernel.landlockAbi;
    command.rules = systemRules();
    // 1 shifted by 30 is 1073741824 bytes, the number looked for in the limits below, once as the
    // soft and once as the hard limit.
    command.mostData = std::uint64_t(1) << 30;
    command.outOfMemoryBefore = 300;
    QFile own("/proc/self/oom_score_adj");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    // The test may itself run with a raised score, so the expected value starts from its own: 0
    // gives 300, while 800 gives 1000, the highest the kernel allows.
    const int score = own.readAll().trimmed().toInt();
    // The inner bash is started by the confined shell, so the values it prints are inherited ones.
    const Ran ran = runConfined(command, "/usr/bin/bash -c 'cat /proc/self/oom_score_adj; "
                                         "grep \"Max data size\" /proc/self/limits'");
    EXPECT_EQ(ran.failure, "") << ran.output;
    EXPECT_TRUE(has(ran.output, std::to_string(std::min(1000, score + 300)) + "\n")) << ran.output;
    EXPECT_TRUE(has(ran.output, "Max data size             1073741824           1073741824           bytes"))
        << ran.output;
}

// A child that is to reach the network (a host of pages from the network)
// keeps this program's network and the Internet's sockets, and nothing
// else of it: its own IPC, PID and mount namespaces, no other netlink than
// the routing tables', no Unix socket but a pair, no abstract Unix socket
// of the program's network.
TEST(ConfinedChild, OneThatReachesTheNetworkKeepsOnlyTheNetwork)
{
    const KernelConfinement kernel = kernelConfinement();
    if (!kernel.namespaces || !kernel.seccomp || kernel.landlockAbi < 6)
        GTEST_SKIP() << "no user namespaces, seccomp filters or Landlock 6 here";
    const Listeners listeners;
    const int abstract = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un named{};
    named.sun_family = AF_UNIX;
    const std::string abstractName = "kvn-confined-" + std::to_string(::getpid());
    // The first byte of sun_path stays zero, which is what marks the name as abstract.
    std::memcpy(named.sun_path + 1, abstractName.data(), abstractName.size());
    // An abstract name is as long as the address length says, so the length counts the leading
    // zero and the name and no more. With the full structure size the padding would belong to the
    // name, and the child's shorter address would not match.
    ASSERT_EQ(::bind(abstract, reinterpret_cast<sockaddr*>(&named),
                     socklen_t(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size())),
              0);
    ConfinedCommand command = inNamespaces(kernel);
    command.reachesNetwork = true;
    const std::string python = "/usr/bin/python3 -c \"import socket; ";
    // Netlink protocol 0 is routing and 9 is audit. The doubled backslash reaches Python as \0,
    // and since the name goes on with a letter, the escape ends there.
    const Ran ran = runConfined(
        command, reachScript(listeners, "/nothing") + "; echo \"ipc $(readlink /proc/self/ns/ipc)\";" +
                     "echo \"pid $(readlink /proc/self/ns/pid)\"; echo \"processes $(ls /proc | grep -c '^[0-9]')\";" +
                     python + "socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, 0)\" && echo ROUTE-NETLINK;" +
                     python + "socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, 9)\" 2>/dev/null && echo AUDIT-NETLINK;" +
                     python + "socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\" 2>/dev/null && echo UNIX-MADE;" +
                     python + "socket.socketpair()\" && echo PAIR;" +
                     python + "s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM); s.sendto(b'x', '\\0" + abstractName +
                     "')\" 2>/dev/null && echo ABSTRACT-SENT");
    EXPECT_EQ(ran.failure, "") << ran.output;
    EXPECT_TRUE(has(ran.output, "UDP-SENT")) << ran.output;
    EXPECT_TRUE(has(ran.output, "net " + readlinkText("/proc/self/ns/net"))) << "this program's network: " << ran.output;
    EXPECT_FALSE(has(ran.output, "ipc " + readlinkText("/proc/self/ns/ipc"))) << ran.output;
    EXPECT_FALSE(has(ran.output, "pid " + readlinkText("/proc/self/ns/pid"))) << ran.output;
    // The count takes in the shell and the parts of the pipeline alive while ls reads /proc, so it
    // varies a little; this system's own /proc would list far more.
    EXPECT_TRUE(has(ran.output, "processes 3\n") || has(ran.output, "processes 2\n") || has(ran.output, "processes 4\n"))
        << "its /proc shows its own processes alone: " << ran.output;
    EXPECT_TRUE(has(ran.output, "ROUTE-NETLINK")) << ran.output;
    EXPECT_FALSE(has(ran.output, "AUDIT-NETLINK")) << ran.output;
    EXPECT_FALSE(has(ran.output, "UNIX-MADE")) << "no Unix socket but a pair: " << ran.output;
    EXPECT_TRUE(has(ran.output, "PAIR")) << ran.output;
    EXPECT_FALSE(has(ran.output, "ABSTRACT-SENT")) << ran.output;
    EXPECT_FALSE(has(ran.output, "SIGNALLED")) << ran.output;
    char byte = 0;
    // The socket does not block, so a negative result means that no datagram was waiting.
    EXPECT_LT(::recv(abstract, &byte, 1, 0), 0) << "nothing reached the program's abstract socket";
    ::close(abstract);
}

TEST(ConfinedChild, TheSocketFilterAloneMakesNoNetworkSocket)
{
    const KernelConfinement kernel = kernelConfinement();
    if (!kernel.seccomp || kernel.landlockAbi < 9)
        GTEST_SKIP() << "no seccomp filters or Landlock below 9 here";
    const Listeners listeners;
    ConfinedCommand command;
    command.fence = NetworkFence::SocketFilter;
    command.landlockAbi = kernel.landlockAbi;
    command.rules = systemRules();
    const Ran ran = runConfined(command, reachScript(listeners, "/nothing") +
                                          "; /usr/bin/python3 -c \"import socket; socket.socketpair()\" && echo PAIR");
    EXPECT_EQ(ran.failure, "") << ran.output;
    EXPECT_FALSE(has(ran.output, "UDP-SENT")) << ran.output;
    EXPECT_FALSE(has(ran.output, "TCP-OPEN")) << ran.output;
    EXPECT_FALSE(has(ran.output, "UNIX-SENT")) << "a socket of the user's: " << ran.output;
    EXPECT_EQ(listeners.heard(), 0);
    // The filter must not refuse every socket: a connected pair stays within the child and is
    // still allowed.
    EXPECT_TRUE(has(ran.output, "PAIR")) << "its own Unix sockets work: " << ran.output;
    if (::geteuid() == 0)
        EXPECT_TRUE(has(ran.output, "uid " + std::to_string(childOfRootId())))
            << "a child of root runs as an id of its own: " << ran.output;
    EXPECT_TRUE(has(ran.output, "Seccomp:\t2")) << ran.output;
    // The child shares this process's network namespace, so the failed sends above are not
    // explained by an empty network of its own.
    EXPECT_TRUE(has(ran.output, "net " + readlinkText("/proc/self/ns/net"))) << ran.output;
}

TEST(ConfinedChild, AStepThatFailsIsReportedAndItsProgramNeverRuns)
{
    ConfinedCommand command;
    command.fence = NetworkFence::SocketFilter;
    // With no rules and no ABI the Landlock step fails, and the report names the step followed by
    // the system's error text.
    command.landlockAbi = 0;  // as a kernel without Landlock
    const Ran ran = runConfined(command, "echo RAN");
    EXPECT_EQ(ran.failure, "applying its Landlock rules: Function not implemented");
    EXPECT_EQ(ran.output, "");
    // The child exits by itself with 127, the code shells use for a command that could not be
    // started. A kill by runConfined would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 127) << ran.status;
}

}  // namespace kvn
