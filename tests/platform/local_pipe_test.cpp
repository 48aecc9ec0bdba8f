// The local pipe on a real Unix socket: who may connect, what a path in use
// does, close waking every wait, and a write to a peer that stopped reading.
#include "platform/local_pipe.h"

#include "platform/fake_local_pipe.h"

#include <QFileInfo>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace kvn {
namespace {

using Clock = std::chrono::steady_clock;

// A socket file left by a run that was killed would still lie at this path, so it is unlinked
// first. The result is ignored because usually there is nothing to remove.
std::string freshPath(const std::string& name)
{
    const std::string path = localPipePath(name);
    ::unlink(path.c_str());
    return path;
}

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(LocalPipe, TheAllowedClientIsAcceptedAndTheSocketFileGoes)
{
    const std::string path = freshPath("pipe-accept");
    EXPECT_NE(path.find("/kavren/pipe-accept.sock"), std::string::npos) << path;
    std::string error;
    auto server = listenLocalPipe(path, 2000, &error);
    ASSERT_TRUE(server) << error;
    const QFileInfo folder(QFileInfo(QString::fromStdString(path)).path());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ExeGroup), 0)
        << "the socket lives in a folder only we may enter";
    // Both ends of the pipe live in this process, so its own pid is the one to let in.
    server->allowPeer(::getpid());
    // A client that connects before accept is called is accepted.
    auto client = connectLocalPipe(path, 2000, &error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(server->accept(2000));
    // The name goes as soon as the client is in. The connection does not depend on it, as the
    // exchange below shows.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path))) << "nobody else can reach the pipe";
    const char hello[] = "hello";
    ASSERT_TRUE(client->writeAll(hello, 5));
    char got[5];
    ASSERT_TRUE(server->readAll(got, 5));
    EXPECT_EQ(std::string(got, 5), "hello");
    // Destroying the client closes its end, so the next read ends at once with false instead of
    // waiting for a byte.
    client.reset();
    EXPECT_FALSE(server->readAll(got, 1)) << "the peer closed its end";
}

TEST(LocalPipe, AForeignClientIsTurnedAwayAndTheWaitGoesOn)
{
    const std::string path = freshPath("pipe-foreign");
    std::string error;
    auto server = listenLocalPipe(path, 2000, &error);
    ASSERT_TRUE(server) << error;
    server->allowPeer(1);  // some other process: not us
    auto intruder = connectLocalPipe(path, 2000, &error);
    ASSERT_TRUE(intruder);
    // Connecting succeeds because the peer is judged in accept, not at connect. With no allowed
    // client in the queue, accept runs out its 200 ms and returns false.
    EXPECT_FALSE(server->accept(200));
    char byte;
    // The server object is still alive here, so this read can end only because accept closed that
    // one connection. If it had been left open, the read would block.
    EXPECT_FALSE(intruder->readAll(&byte, 1)) << "its connection was closed";
}

TEST(LocalPipe, APathInUseFailsAndAStaleOneIsReplaced)
{
    const std::string path = freshPath("pipe-busy");
    std::string error;
    auto first = listenLocalPipe(path, 2000, &error);
    ASSERT_TRUE(first);
    EXPECT_FALSE(listenLocalPipe(path, 2000, &error));
    // 98 is EADDRINUSE on Linux. The whole text is compared, so a change to its wording breaks
    // this test as well as a change of the error.
    EXPECT_EQ(error, "CreateNamedPipe failed (98)");
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path))) << "removed at destruction";
    // A socket file nobody listens on (a program that died) is taken over.
    {
        auto crashed = listenLocalPipe(path, 2000, &error);
        ASSERT_TRUE(crashed);
        // The destructor removes the path, so a second hard link keeps the socket file itself
        // alive past the end of this block.
        ASSERT_EQ(::link(path.c_str(), (path + ".kept").c_str()), 0);
    }
    // Moving the kept link back leaves a socket file with no listener behind it, as after a crash.
    // This must come after the block, once the destructor has removed the path.
    ASSERT_EQ(::rename((path + ".kept").c_str(), path.c_str()), 0);
    EXPECT_TRUE(listenLocalPipe(path, 2000, &error)) << error;
}

TEST(LocalPipe, CloseWakesEveryWaitAtOnce)
{
    const std::string path = freshPath("pipe-close");
    std::string error;
    auto server = listenLocalPipe(path, 2000, &error);
    ASSERT_TRUE(server);
    server->allowPeer(::getpid());
    // A blocked accept.
    auto start = Clock::now();
    // The 50 ms give accept time to block first. With -1 it has no time limit of its own, so the
    // close from this thread is what must end it.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server->close();
    });
    EXPECT_FALSE(server->accept(-1));
    closer.join();
    EXPECT_LT(msSince(start), 1000);

    // A read that nothing answers and a write that nobody reads, on two
    // connected pairs.
    const auto pair = [&](const std::string& name) {
        auto listener = listenLocalPipe(freshPath(name), 60000, &error);
        listener->allowPeer(::getpid());
        auto client = connectLocalPipe(localPipePath(name), 60000, &error);
        EXPECT_TRUE(listener->accept(2000));
        return std::make_pair(std::move(listener), std::move(client));
    };
    // quiet will read from silent, which sends nothing, and talker will write to deaf, which never
    // reads. The idle ends stay in scope, since losing one would end its partner's wait before
    // close does.
    auto [quiet, silent] = pair("pipe-close-read");
    auto [deaf, talker] = pair("pipe-close-write");
    // 64 MiB is more than the socket buffers take, so the write has to block part of the way
    // through.
    std::vector<char> big(64 << 20);
    start = Clock::now();
    // quiet is a structured binding, which C++17 does not let a lambda capture by default, so it
    // is named again in the capture list. The same holds for talker below.
    std::thread reader([&, &quiet = quiet] {
        char byte;
        EXPECT_FALSE(quiet->readAll(&byte, 1));
    });
    std::thread writer([&, &talker = talker] { EXPECT_FALSE(talker->writeAll(big.data(), big.size())); });
    // Time for both threads to get into their blocking calls, so that the closes meet waits
    // already under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    quiet->close();
    talker->close();
    reader.join();
    writer.join();
    EXPECT_LT(msSince(start), 2000);
}

TEST(LocalPipe, AWriteWithoutProgressClosesThePipeAfterTheStallLimit)
{
    const std::string path = freshPath("pipe-stall");
    std::string error;
    auto server = listenLocalPipe(path, 300, &error);
    server->allowPeer(::getpid());
    auto client = connectLocalPipe(path, 300, &error);  // never reads
    ASSERT_TRUE(server->accept(2000));
    // 16 MiB overfills the socket buffers. The client object stays alive without reading, so the
    // write stalls instead of failing on a closed peer.
    std::vector<char> big(16 << 20);
    const auto start = Clock::now();
    EXPECT_FALSE(server->writeAll(big.data(), big.size()));
    // The limit given above is 300 ms. 50 ms of slack is left for timer rounding, while a write
    // that failed at once would still be caught.
    EXPECT_GE(msSince(start), 250);
    char byte;
    // The client is still connected and has sent nothing, so a read on an open pipe would block.
    // The quick false shows that the stalled write closed the whole pipe, not just its sending
    // side.
    EXPECT_FALSE(server->readAll(&byte, 1)) << "closed for good";
}

TEST(FakeLocalPipe, DrivesTheFarEndLikeTheRealOne)
{
    FakeLocalPipe pipe(100);
    auto peer = pipe.peer();
    pipe.allowPeer(7);
    peer->connect(8);
    EXPECT_FALSE(pipe.accept(50));
    // Peer 8 is not the allowed 7, so it is counted as refused, and the same pipe can still accept
    // 7 afterwards.
    EXPECT_EQ(peer->refused(), 1);
    peer->connect(7);
    ASSERT_TRUE(pipe.accept(50));
    peer->push("ab", 2);
    char got[2];
    ASSERT_TRUE(pipe.readAll(got, 2));
    ASSERT_TRUE(pipe.writeAll("xyz", 3));
    EXPECT_EQ(peer->take().size(), 3u);
    peer->setReading(false);
    EXPECT_FALSE(pipe.writeAll("x", 1)) << "no progress: closed";
    // The failed write closed the fake too, so reading fails from then on, as on the real pipe.
    EXPECT_FALSE(pipe.readAll(got, 1));
}

}  // namespace
}  // namespace kvn
