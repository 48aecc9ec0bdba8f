// Relay-only connections through coturn (skipped where it is not installed):
// both sides announce relayed candidates alone and the media flows through
// the relay.
#include "connection_pair.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QTemporaryDir>

extern char** environ;

namespace kvn::rtc::test {
namespace {

bool udpPortTaken(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    close(fd);
    return taken;
}

class Coturn {
public:
    explicit Coturn(const QString& folder) : port_(freeUdpPort())
    {
        const std::string dir = folder.toStdString();
        const std::vector<std::string> args = {
            "turnserver", "-n", "--no-cli", "--no-tls", "--no-dtls", "--no-tcp", "-L", "127.0.0.1", "-E", "127.0.0.1",
            "-p", std::to_string(port_), "--allow-loopback-peers", "-a", "-u", "kvn:s3cret", "-r", "kavren",
            "--pidfile", dir + "/turn.pid", "--userdb", dir + "/turndb", "--log-file", dir + "/turn.log",
            "--no-stdout-log"};
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "turnserver", nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
    }
    ~Coturn()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const
    {
        return pid_ > 0 && waitUntil([this] { return udpPortTaken(port_); }, std::chrono::seconds(10));
    }
    uint16_t port() const { return port_; }

private:
    uint16_t port_;
    pid_t pid_ = 0;
};

bool coturnInstalled()
{
    return access("/usr/bin/turnserver", X_OK) == 0 || access("/usr/local/bin/turnserver", X_OK) == 0;
}

TEST(Relay, RelayOnlyThroughCoturn)
{
    if (!coturnInstalled())
        GTEST_SKIP() << "SKIP coturn (turnserver) is not installed";
    QTemporaryDir folder;
    Coturn turn(folder.path());
    ASSERT_TRUE(turn.ready()) << "turnserver did not listen on " << turn.port();

    Configuration relayed = loopback();
    relayed.iceTransportPolicy = TransportPolicy::Relay;
    relayed.iceServers.emplace_back("turn:kvn:s3cret@127.0.0.1:" + std::to_string(turn.port()));
    Peer a(relayed, 0xa1), b(relayed, 0xb2);
    ASSERT_TRUE(negotiate(a, b));
    for (const Peer* peer : {&a, &b}) {
        const auto candidates = peer->pc->localDescription()->candidates();
        ASSERT_FALSE(candidates.empty());
        for (const Candidate& candidate : candidates)
            EXPECT_EQ(candidate.type(), Candidate::Type::Relayed) << candidate.candidate();
    }
    ASSERT_TRUE(connected(a, b));
    ASSERT_TRUE(waitUntil([&] { return a.track->isOpen() && b.track->isOpen(); }));
    for (uint16_t sequence = 1; sequence <= 20; ++sequence) {
        a.sendRtp(sequence);
        b.sendRtp(sequence);
    }
    EXPECT_TRUE(waitUntil([&] { return a.count() == 20 && b.count() == 20; })) << a.count() << " " << b.count();
    Candidate local, remote;
    ASSERT_TRUE(a.pc->getSelectedCandidatePair(&local, &remote));
    EXPECT_EQ(local.type(), Candidate::Type::Relayed) << local.candidate();
}

// A relay that does not answer leaves relay-only gathering with nothing:
// the description carries no candidate, never the host's.
TEST(Relay, RelayOnlyWithoutARelayOffersNoHostCandidate)
{
    Configuration relayed = loopback();
    relayed.iceTransportPolicy = TransportPolicy::Relay;
    relayed.iceServers.emplace_back("turn:kvn:s3cret@127.0.0.1:" + std::to_string(freeUdpPort()));
    Peer a(relayed, 1), b(loopback(), 2);
    ASSERT_TRUE(negotiate(a, b));
    EXPECT_TRUE(a.pc->localDescription()->candidates().empty());
}

}  // namespace
}  // namespace kvn::rtc::test
