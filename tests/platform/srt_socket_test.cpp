// The program's own SRT connection over Debian's libsrt, on loopback.
#include "platform/srt_socket.h"
#include "support/free_udp_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kvn::test {

TEST(SrtSocket, SendsToAListenerWithAPassphrase)
{
    ASSERT_TRUE(SrtSocket::available());
    SrtSettings listen{"listener", "127.0.0.1", freeUdpPort(), 120, "kavren-secret-1", 16, ""};
    // The caller copies the listener's settings, so address, port and passphrase agree and the
    // mode is all that differs.
    SrtSettings call = listen;
    call.mode = "caller";

    // The receiver thread fills this and listenError without a lock. The test reads them after the
    // join, while the two flags used before it are atomic.
    std::vector<std::uint8_t> received;
    std::string listenError;
    std::atomic<bool> done{false};
    std::atomic<bool> finished{false};
    std::thread receiver([&] {
        SrtSocket socket;
        if (!socket.open(listen, [&] { return done.load(); }, &listenError, true))
            return;
        std::uint8_t buffer[1500];
        // 188 * 70 is 13160 bytes. One receive gives at most 1316, so it takes at least ten to
        // collect them all.
        while (received.size() < 188 * 70) {
            const int got = socket.recv(buffer, sizeof buffer);
            if (got < 0) {
                listenError = socket.error();
                break;
            }
            EXPECT_LE(got, 1316);
            received.insert(received.end(), buffer, buffer + got);
        }
        // Set after a receive error too, so the sender does not sit out its whole wait.
        finished = true;
        while (!done)  // the connection stays up while the sender reads its figures
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    SrtSocket sender;
    std::string error;
    ASSERT_TRUE(sender.open(call, {}, &error, false)) << error;
    std::vector<std::uint8_t> payload(188 * 70);
    // Bytes follow their index, with 0x47 at every multiple of 188: index 300 holds 44. Lost or
    // swapped pieces therefore show in the comparison.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = std::uint8_t(i % 188 == 0 ? 0x47 : i);
    // One call hands over all 13160 bytes, and send has to split them into messages the receiver
    // can take.
    EXPECT_TRUE(sender.send(payload.data(), int(payload.size())));
    // Waits at most five seconds, 100 times 50 ms, so a receiver that never finishes fails the
    // test instead of hanging it.
    for (int waited = 0; waited < 100 && !finished; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SrtSocket::Stats stats;
    // Must come before done is set, because the receiver then drops its socket and the connection
    // with it.
    const bool figures = sender.stats(&stats);
    done = true;
    receiver.join();
    EXPECT_EQ(listenError, "");
    EXPECT_EQ(received, payload);
    ASSERT_TRUE(figures);
    EXPECT_GE(stats.bytes, payload.size());
    EXPECT_GE(stats.lossPercent, 0.0);
    EXPECT_GE(stats.rttMs, 0.0);
}

TEST(SrtSocket, FailuresSayWhy)
{
    SrtSocket socket;
    std::string error;
    // The .invalid domain is reserved and never resolves, so this fails on any network.
    EXPECT_FALSE(socket.open({"caller", "no-such-host.invalid", 9000, 120, "", 32, ""}, {}, &error, false));
    EXPECT_EQ(error, "Unable to resolve no-such-host.invalid");

    const int port = freeUdpPort();
    EXPECT_FALSE(socket.open({"caller", "127.0.0.1", port, 120, "", 32, ""}, {}, &error, false));
    // Just the start is compared, as the reason after it comes from the library.
    EXPECT_TRUE(error.starts_with("SRT connection to 127.0.0.1:" + std::to_string(port) + " failed: ")) << error;

    int asked = 0;
    // Nobody calls this listener, so the callback has to end the wait. It answers false twice and
    // true the third time it is asked.
    EXPECT_FALSE(socket.open({"listener", "127.0.0.1", port, 120, "", 32, ""}, [&] { return ++asked > 2; }, &error,
                             false));
    EXPECT_EQ(error, "Stopped");
    // No open succeeded on this socket, so send and stats must report failure instead of acting on
    // a connection.
    EXPECT_FALSE(socket.send(reinterpret_cast<const std::uint8_t*>("x"), 1));
    SrtSocket::Stats stats;
    EXPECT_FALSE(socket.stats(&stats));
}

}  // namespace kvn::test
