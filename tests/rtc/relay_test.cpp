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

#include <algorithm>

#include <thread>

// Tests connections that may use only a TURN relay, against a real turnserver process and against
// relays that do not work. Coturn starts the server on a free loopback port and counts it as ready
// once it answers a STUN request; FakeRelay stands for a port that is closed, silent or answering
// with noise. Two Peers then negotiate, and the tests look at the candidates announced, the pair
// selected and the final state. Both helpers end their process or thread in the destructor. The
// environment declared here is passed on to the spawned server.
extern char** environ;

namespace kvn::rtc::test {
namespace {

// True when a STUN binding request to the port is answered within a
// second: the port is coturn's, not a port another test happened to take.
bool answersStun(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    // A receive timeout of 200 ms over at most five tries makes up the second. Sending again each
    // time also covers a server that starts to listen in between.
    timeval wait{.tv_sec = 0, .tv_usec = 200'000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding request, no attributes, the magic cookie, a transaction id.
    const unsigned char request[20] = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42, 'k', 'v', 'n',
                                       'r', 'e', 'l', 'a', 'y', 't', 'e', 's', 't'};
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
        sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        unsigned char reply[1500];
        const ssize_t n = recv(fd, reply, sizeof reply, 0);
        // The length is tested first, so a timeout (-1) or a short reply never reads unfilled
        // bytes. 01 01 is a binding success response, and bytes 8 to 19 must repeat the request's
        // transaction id, so that an unrelated datagram does not count.
        answered = n >= 20 && reply[0] == 0x01 && reply[1] == 0x01 && std::equal(request + 8, request + 20, reply + 8);
    }
    close(fd);
    return answered;
}

class Coturn {
public:
    // Each try takes a port free a moment before; another process may take
    // it first in a busy run, so coturn is started again on another.
    explicit Coturn(const QString& folder)
    {
        // stop comes first in each round, to end a server that started but never answered; in the
        // first round there is nothing to stop. A failed spawn skips the wait. With 10 seconds per
        // try, a server that never gets ready costs about 30 seconds, after which ready() stays
        // false.
        for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
            stop();
            port_ = freeUdpPort();
            start(folder.toStdString());
            ready_ = pid_ > 0 && waitUntil([this] { return answersStun(port_); }, std::chrono::seconds(10));
        }
    }
    ~Coturn() { stop(); }
    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }

private:
    void start(const std::string& dir)
    {
        // Both the listening and the relay address are loopback, so loopback peers have to be
        // allowed explicitly. The user given here must match the one in the tests' TURN URLs. The
        // pid file, database and log all go to the temporary folder.
        const std::vector<std::string> args = {
            "turnserver", "-n", "--no-cli", "--no-tls", "--no-dtls", "-L", "127.0.0.1", "-E", "127.0.0.1",
            "-p", std::to_string(port_), "--allow-loopback-peers", "-a", "-u", "kvn:s3cret", "-r", "kavren",
            "--pidfile", dir + "/turn.pid", "--userdb", dir + "/turndb", "--log-file", dir + "/turn.log",
            "--no-stdout-log"};
        // posix_spawnp takes an array of non-const pointers that ends in a null pointer. The
        // pointers refer to the strings in `args`, which live until the call has returned.
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // It returns an error number on failure, so anything but 0 means there is no child; pid_
        // then goes to 0, so that stop has nothing to signal.
        if (posix_spawnp(&pid_, "turnserver", nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
    }
    void stop()
    {
        // The guard matters: kill with pid 0 would signal the test's own process group. waitpid
        // blocks until the server has exited and reaps it, and the reset makes a second stop do
        // nothing.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }

    uint16_t port_ = 0;
    pid_t pid_ = 0;
    bool ready_ = false;
};

bool coturnInstalled()
{
    // Looks for an executable at these two paths only; with the server anywhere else, the tests
    // that need it are skipped.
    return access("/usr/bin/turnserver", X_OK) == 0 || access("/usr/local/bin/turnserver", X_OK) == 0;
}

TEST(Relay, RelayOnlyThroughCoturn)
{
    if (!coturnInstalled())
        GTEST_SKIP() << "SKIP coturn (turnserver) is not installed";
    // Declared before the server, so it is destroyed after it: the process has ended by the time
    // its folder is removed.
    QTemporaryDir folder;
    Coturn turn(folder.path());
    ASSERT_TRUE(turn.ready()) << "turnserver did not listen on " << turn.port();

    // Over UDP on both sides, then one side reaching the relay over TCP.
    for (const char* transport : {"", "?transport=tcp"}) {
        SCOPED_TRACE(transport);
        Configuration relayed = loopback();
        relayed.iceTransportPolicy = TransportPolicy::Relay;
        relayed.iceServers.emplace_back("turn:kvn:s3cret@127.0.0.1:" + std::to_string(turn.port()));
        // `a` keeps the plain URL in both rounds, and only the URL of `b` gets the transport
        // suffix. So the second round joins one side on UDP and one on TCP at the same relay.
        Configuration other = relayed;
        other.iceServers.clear();
        other.iceServers.emplace_back("turn:kvn:s3cret@127.0.0.1:" + std::to_string(turn.port()) + transport);
        Peer a(relayed, 0xa1), b(other, 0xb2);
        ASSERT_TRUE(negotiate(a, b));
        for (const Peer* peer : {&a, &b}) {
            const auto candidates = peer->pc->localDescription()->candidates();
            ASSERT_FALSE(candidates.empty());
            // Checked on the description itself, before any media flows: a host candidate in it
            // would give away the local address even if it were never used.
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
        for (const Peer* peer : {&a, &b}) {
            Candidate local, remote;
            ASSERT_TRUE(peer->pc->getSelectedCandidatePair(&local, &remote));
            // Arriving packets alone would not prove the path; the selected local candidate shows
            // that each side really sends through the relay.
            EXPECT_EQ(local.type(), Candidate::Type::Relayed) << local.candidate();
        }
    }
}

// Relays that cannot serve: a relay-only connection gathers nothing, its
// description carries no candidate (never the host's), and it fails as
// soon as gathering ends, never hanging, never connecting.
class FakeRelay {
public:
    // Closed is a port with no socket behind it, Silent a bound socket that nobody reads, Garbage
    // a socket with a thread that replies.
    enum class Kind { Closed, Silent, Garbage };
    explicit FakeRelay(Kind kind)
    {
        if (kind == Kind::Closed) {
            // fd_ stays -1 and no thread starts, and the destructor tests for both.
            port_ = freeUdpPort();
            return;
        }
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, once the socket is bound, because the thread uses it at once.
        if (kind == Kind::Garbage)
            thread_ = std::thread([this] { answerGarbage(); });
    }
    ~FakeRelay()
    {
        // The order counts: the flag stops the loop, shutdown is there to end a recvfrom that is
        // still blocking, and the descriptor is closed only after the join. Closed earlier, its
        // number could be reused while the thread still reads from it.
        stop_ = true;
        if (fd_ >= 0)
            shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            close(fd_);
    }
    uint16_t port() const { return port_; }
    int answered() const { return answered_.load(); }

private:
    // Every request gets bytes that look like STUN and are not: a response
    // header whose length runs past the datagram, then noise.
    void answerGarbage()
    {
        uint8_t buffer[2048];
        uint32_t noise = 12345;
        while (!stop_) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            // An error or the end brought by the shutdown leaves the loop.
            if (got <= 0)
                return;
            // The length field says 0x0fff = 4095 bytes, while only 64 - 20 = 44 follow the
            // header.
            uint8_t reply[64] = {0x01, 0x13, 0x0f, 0xff};
            // A linear congruential generator with a fixed seed, of which the top byte is used.
            // The noise differs from reply to reply but is the same in each run, so a failure can
            // be repeated.
            for (size_t i = 4; i < sizeof reply; ++i)
                reply[i] = uint8_t((noise = noise * 1103515245 + 12345) >> 24);
            // With the request's own id in it, the reply looks like an answer to that request, so
            // it cannot be put aside merely as unknown.
            if (got >= 20)
                std::copy(buffer + 4, buffer + 20, reply + 4);  // its magic cookie and transaction id
            sendto(fd_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), length);
            ++answered_;
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    // Atomic, as is the counter below, because the test thread and the answering thread both use
    // them.
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

TEST(Relay, RelaysThatCannotServeFailTheConnection)
{
    struct Case {
        const char* name;
        FakeRelay::Kind kind;
        const char* transport;
    };
    const Case cases[] = {
        {"nothing listens", FakeRelay::Kind::Closed, ""},
        {"it never answers", FakeRelay::Kind::Silent, ""},
        {"it answers garbage", FakeRelay::Kind::Garbage, ""},
        {"nothing listens, over TCP", FakeRelay::Kind::Closed, "?transport=tcp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRelay relay(c.kind);
        Configuration relayed = loopback();
        relayed.iceTransportPolicy = TransportPolicy::Relay;
        relayed.iceServers.emplace_back("turn:kvn:s3cret@127.0.0.1:" + std::to_string(relay.port()) + c.transport);
        // Only `a` is limited to the relay; `b` has ordinary loopback candidates. A connection
        // would therefore still be possible if `a` fell back to its host address.
        Peer a(relayed, 1), b(loopback(), 2);
        ASSERT_TRUE(negotiate(a, b));
        // Negotiation itself succeeds without a candidate. The empty list shows that gathering
        // ended with nothing and that no host address was put in its place.
        EXPECT_TRUE(a.pc->localDescription()->candidates().empty());
        // A longer limit than elsewhere, as a relay that never answers is given up only after the
        // request has been retried.
        EXPECT_TRUE(waitUntil([&] { return a.pc->state() == PeerConnection::State::Failed; }, std::chrono::seconds(40)));
        EXPECT_FALSE(a.saw(PeerConnection::State::Connected));
        // Shows that the garbage was really sent, and that the case did not fail for the same
        // reason as the silent one.
        if (c.kind == FakeRelay::Kind::Garbage)
            EXPECT_GT(relay.answered(), 0);
    }
}

TEST(Relay, WrongCredentialsFailTheConnection)
{
    if (!coturnInstalled())
        GTEST_SKIP() << "SKIP coturn (turnserver) is not installed";
    QTemporaryDir folder;
    Coturn turn(folder.path());
    ASSERT_TRUE(turn.ready()) << "turnserver did not listen on " << turn.port();
    Configuration relayed = loopback();
    relayed.iceTransportPolicy = TransportPolicy::Relay;
    // The server runs and answers, and the user exists, but the password differs from the one it
    // was started with. The refusal thus comes from the relay's authentication, and must end like
    // an unreachable relay: no candidates, then Failed.
    relayed.iceServers.emplace_back("turn:kvn:wrong@127.0.0.1:" + std::to_string(turn.port()));
    Peer a(relayed, 1), b(loopback(), 2);
    ASSERT_TRUE(negotiate(a, b));
    EXPECT_TRUE(a.pc->localDescription()->candidates().empty());
    EXPECT_TRUE(waitUntil([&] { return a.pc->state() == PeerConnection::State::Failed; }));
    EXPECT_FALSE(a.saw(PeerConnection::State::Connected));
}

}  // namespace
}  // namespace kvn::rtc::test
