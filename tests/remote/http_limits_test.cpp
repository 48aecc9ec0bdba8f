// The web server against clients that do not behave: bodies without a stated
// length, request heads sent one line at a time, floods of such connections.
#include "remote/http_connection.h"
#include "remote/http_server.h"
#include "raw_connection.h"
#include "server_test_support.h"

#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvn::net {
namespace {

using namespace std::chrono_literals;
using test::whileServing;

// The head's deadline and a body's start before its rate counts.
constexpr std::chrono::milliseconds kDeadline = 1500ms;

class HttpLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WebSettings settings;
        settings.port = 0;
        // The slow-client deadlines shortened, so that each case lasts a
        // few seconds; the caps and byte limits are the server's own.
        ConnectionLimits limits = HttpServer::defaultLimits();
        limits.headTime = limits.bodyTime = kDeadline;
        server.setLimits(limits);
        std::string error;
        ASSERT_TRUE(server.start(settings, {}, {}, &error)) << error;
        port = server.port();
    }

public:
    // The time one function call over a fresh connection takes, in ms; -1
    // when it fails.
    double timedCall()
    {
        QElapsedTimer timer;
        timer.start();
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(5, 0);
        const auto result = client.Get("/api?Function=Cut");
        return result && result->status == 200 ? double(timer.nsecsElapsed()) / 1e6 : -1;
    }

protected:
    test::ProgramDouble program;
    HttpServer server;
    int port = 0;
};

// Sends `size` bytes as 64 KiB chunks, as long as the server takes them.
void sendChunked(RawConnection& connection, std::size_t size)
{
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    for (std::size_t sent = 0; sent < size; sent += 0x10000)
        if (!connection.send(chunk))
            return;
    connection.send("0\r\n\r\n");
}

// Only the head is sent: the answer must come before any of the body is read.
// (Sending the body too races the server's close against the client's
// writes, which loses the answer to a reset.)
TEST_F(HttpLimitsTest, AStatedLengthAboveEightMebibytesIsRefusedUnread)
{
    const std::string answer = whileServing([&] {
        RawConnection connection(port);
        connection.send("POST /api?Function=Cut HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/plain\r\n"
                        "Content-Length: 9437184\r\n\r\n");
        return connection.readAll();
    });
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413 ")) << answer.substr(0, 80);
    EXPECT_TRUE(program.calls.empty());
}

TEST_F(HttpLimitsTest, ChunkedBodiesHaveTheSameLimitAsOthers)
{
    const std::string head = "POST /api?Function=Cut HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n"
                             "Content-Type: text/plain\r\n\r\n";
    const std::string answer = whileServing([&] {
        RawConnection connection(port);
        connection.send(head);
        sendChunked(connection, 400 * 1024 * 1024);  // stops where the server closes
        return connection.readAll();
    });
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413 ")) << answer.substr(0, 80);
    EXPECT_TRUE(program.calls.empty());

    // A chunked form body within the limit is read as ever.
    const std::string form = "Function=Fade&Duration=40";
    const std::string accepted = whileServing([&] {
        RawConnection connection(port);
        connection.send("POST /api HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", form.size());
        connection.send(size + form + "\r\n0\r\n\r\n");
        return connection.readAll();
    });
    EXPECT_TRUE(accepted.starts_with("HTTP/1.1 200 ")) << accepted.substr(0, 80);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].function(), "Fade");
}

// A POST with neither a length nor chunks has an empty body ("curl -X POST").
TEST_F(HttpLimitsTest, APostWithoutALengthHasAnEmptyBody)
{
    const std::string answer = whileServing([&] {
        RawConnection connection(port);
        connection.send("POST /api?Function=Cut HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        return connection.readAll();
    });
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 80);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].function(), "Cut");
}

TEST_F(HttpLimitsTest, HeadsThatNeverEndAreCutOff)
{
    // A header line every 100 ms never finishes within the head's deadline;
    // an endless stream of header lines ends at the head's size limit.
    const auto [slowMs, slowClosed] = whileServing([&] {
        RawConnection connection(port);
        connection.send("GET /index.html HTTP/1.1\r\n");
        QElapsedTimer timer;
        timer.start();
        bool closed = false;
        while (timer.elapsed() < 4 * kDeadline.count() && !closed) {
            std::this_thread::sleep_for(100ms);
            closed = connection.closedByServer() || !connection.send("X-Slow: 1\r\n");
        }
        return std::pair(timer.elapsed(), closed);
    });
    EXPECT_TRUE(slowClosed);
    EXPECT_GE(slowMs, kDeadline.count() - 100);
    EXPECT_LT(slowMs, 3 * kDeadline.count());

    const bool endlessClosed = whileServing([&] {
        RawConnection connection(port);
        connection.send("GET /index.html HTTP/1.1\r\n");
        const std::string lines = [] {
            std::string text;
            for (int i = 0; i < 1000; ++i)
                text += "X-Long: 0123456789\r\n";
            return text;
        }();
        for (int i = 0; i < 1000 && connection.send(lines); ++i) {
        }
        return connection.readAll().empty() || connection.closedByServer();
    });
    EXPECT_TRUE(endlessClosed);
}

// What a flood of 600 slow connections does to another client: its calls
// with the flood and without, and how many flood connections the server
// ended. Each flood connection is opened by `open` (its number), sends
// `first`, then `tick` every `tickMs`. The calls begin once the flood is
// open; the flood lasts until the server has ended every connection, or
// `settle` after the calls.
struct FloodOutcome {
    std::vector<double> quiet, flooded;  // ms of each call, ascending; -1 failed
    int opened = 0;
    int closedByServer = 0;
};

FloodOutcome floodWhileCalling(HttpLimitsTest& test, const std::function<RawConnection(int)>& open,
                               const std::string& first, const std::string& tick, int tickMs,
                               std::chrono::milliseconds settle)
{
    FloodOutcome outcome;
    whileServing([&] {
        for (int i = 0; i < 20; ++i)
            outcome.quiet.push_back(test.timedCall());
        return 0;
    });
    std::atomic<bool> flooding{true};
    std::atomic<int> opened{0}, closedByServer{0};
    std::thread flood([&] {
        std::vector<RawConnection> connections;
        std::vector<bool> closed;
        QElapsedTimer timer;
        timer.start();
        qint64 lastTick = 0;
        while (flooding) {
            for (int i = 0; i < 4 && connections.size() < 600; ++i) {
                connections.push_back(open(int(connections.size())));
                closed.push_back(!connections.back().send(first));
                ++opened;
            }
            if (timer.elapsed() - lastTick >= tickMs) {
                lastTick = timer.elapsed();
                for (std::size_t i = 0; i < connections.size(); ++i)
                    if (!closed[i] && (connections[i].closedByServer() || !connections[i].send(tick))) {
                        closed[i] = true;
                        ++closedByServer;
                    }
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    whileServing([&] {
        QElapsedTimer opening;
        opening.start();
        while (opened < 600 && opening.elapsed() < 10000)
            std::this_thread::sleep_for(5ms);
        for (int i = 0; i < 40 && (outcome.flooded.empty() || outcome.flooded.back() > 0); ++i)
            outcome.flooded.push_back(test.timedCall());
        QElapsedTimer settling;
        settling.start();
        while (closedByServer < opened && settling.elapsed() < settle.count())
            std::this_thread::sleep_for(5ms);
        return 0;
    });
    flooding = false;
    flood.join();
    std::sort(outcome.quiet.begin(), outcome.quiet.end());
    std::sort(outcome.flooded.begin(), outcome.flooded.end());
    outcome.opened = opened;
    outcome.closedByServer = closedByServer;
    return outcome;
}

// The flood's calls as quick as the quiet ones (within reason on a loaded machine).
void expectServedAsWithout(const FloodOutcome& outcome)
{
    ASSERT_GT(outcome.quiet.front(), 0) << "a call failed without the flood";
    EXPECT_EQ(outcome.opened, 600);
    EXPECT_GT(outcome.flooded.front(), 0) << "a call failed during the flood";
    const double quietP99 = outcome.quiet.back(), floodedP99 = outcome.flooded[outcome.flooded.size() * 99 / 100];
    EXPECT_LT(floodedP99, std::max(10 * quietP99, 250.0)) << "quiet p99 " << quietP99 << " ms";
}

// 600 connections sending their heads one line at a time: the other
// client's calls are answered as quickly as without them.
TEST_F(HttpLimitsTest, ASlowHeadFloodLeavesOtherClientsServed)
{
    const FloodOutcome outcome = floodWhileCalling(
        *this, [this](int) { return RawConnection(port); }, "GET /index.html HTTP/1.1\r\n", "X-Slow: 1\r\n", 250,
        kDeadline + 1s);  // every flood connection has passed its head's deadline
    expectServedAsWithout(outcome);
    EXPECT_GE(outcome.closedByServer, 590);  // one address keeps at most a few waiting, none past the deadline
}

// 600 connections from 30 addresses that send a whole head and then one
// body byte every half second: the per-address cap does not hold them all,
// the cap of all and the body's minimum rate do, and the other client's
// calls are answered as quickly as without them.
TEST_F(HttpLimitsTest, ASlowBodyFloodFromManyAddressesLeavesOtherClientsServed)
{
    const FloodOutcome outcome = floodWhileCalling(
        *this,
        [this](int n) { return RawConnection(port, 0x7f000002 + std::uint32_t(n % 30)); },  // 127.0.0.2-.31
        "POST /api HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 100000\r\n\r\nF",
        "x", 500, kDeadline + 1500ms);  // every body has fallen below its rate
    expectServedAsWithout(outcome);
    EXPECT_GE(outcome.closedByServer, 590);
}

// Sockets whose far end shows whether the cap ended them.
class SocketPair {
public:
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_); }
    ~SocketPair()
    {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int near() const { return ends_[0]; }
    bool ended() const
    {
        char byte;
        return ::recv(ends_[1], &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int ends_[2] = {-1, -1};
};

TEST(WaitingConnectionsTest, TheCapOfAllEndsTheOldestOfTheBusiestAddress)
{
    WaitingConnections waiting(3, 4);
    SocketPair a1, a2, a3, b1, c1;
    waiting.enter("a", a1.near());
    waiting.enter("a", a2.near());
    const std::uint64_t a3Ticket = waiting.enter("a", a3.near());
    waiting.enter("b", b1.near());
    EXPECT_EQ(waiting.waiting(), 4u);
    waiting.enter("c", c1.near());
    EXPECT_TRUE(a1.ended());
    EXPECT_FALSE(a2.ended() || a3.ended() || b1.ended() || c1.ended());
    EXPECT_EQ(waiting.waiting("a"), 2u);
    EXPECT_EQ(waiting.waiting(), 4u);
    waiting.leave("a", a3Ticket);
    waiting.leave("a", a3Ticket);  // a ticket counts once
    EXPECT_EQ(waiting.waiting(), 3u);
    EXPECT_FALSE(a3.ended()) << "a connection that has its request is not ended";
}

// A block's cap ends the busiest address's oldest: a crowd from one
// address of a /24, however fast it reconnects, never ends a guest of the
// same /24 with a connection of its own.
TEST(WaitingConnectionsTest, ABlocksCapEndsTheCrowdNotItsNeighbour)
{
    WaitingConnections waiting(4, 0);
    std::vector<int> ended;
    const auto enter = [&](const char* address, int id) {
        return waiting.enter("10.0.0.0/24", [&ended, id] { ended.push_back(id); }, address);
    };
    enter("10.0.0.2", 1);
    enter("10.0.0.9", 100);  // the guest, between the crowd's
    for (int id = 2; id <= 40; ++id)
        enter("10.0.0.2", id);
    EXPECT_EQ(ended.size(), 37u);
    EXPECT_TRUE(std::find(ended.begin(), ended.end(), 100) == ended.end()) << "the guest was ended";
    EXPECT_EQ(ended.front(), 1) << "the crowd's oldest goes first";
    enter("10.0.0.3", 200);
    EXPECT_EQ(ended.back(), 38) << "still the crowd's";

    // Every address at one, or none named: the oldest goes.
    for (const bool named : {true, false}) {
        WaitingConnections even(2, 0);
        std::vector<int> gone;
        for (int id = 1; id <= 3; ++id)
            even.enter("b", [&gone, id] { gone.push_back(id); }, named ? std::to_string(id) : std::string());
        EXPECT_EQ(gone, std::vector<int>{1}) << named;
    }
}

}  // namespace
}  // namespace kvn::net
