// The plug-in pipe under ThreadSanitizer: three threads send frames while
// the peer reads them, and the pipe is finished (the "quit" way) or closed
// from yet another thread mid-stream, round after round on real sockets.
// Any race fails the run; the program checks that every frame the peer
// reads is whole.
#include "meetings/zoom/zipc.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvn;

constexpr int kRounds = 40;
constexpr int kSenders = 3;
constexpr int kFramesEach = 300;

std::atomic<long> broken{0};
std::atomic<long> frames{0};

// The peer: reads frames until the pipe ends, checking that each payload is
// its first byte repeated.
void readAll(LocalPipe& client)
{
    for (;;) {
        std::uint8_t header[5];
        if (!client.readAll(header, 5))
            return;
        std::uint32_t length;
        std::memcpy(&length, header, 4);
        std::vector<std::uint8_t> payload(length - 1);
        if (length > 1 && !client.readAll(payload.data(), payload.size()))
            return;
        for (std::uint8_t b : payload)
            if (b != payload[0]) {
                broken.fetch_add(1);
                break;
            }
        frames.fetch_add(1);
    }
}

}  // namespace

int main()
{
    for (int round = 0; round < kRounds; ++round) {
        const std::string channel = "tsan-pipe-" + std::to_string(::getpid()) + "-" + std::to_string(round);
        std::string error;
        std::shared_ptr<zipc::Pipe> pipe = zipc::Pipe::create(channel, &error, 500);
        if (!pipe) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        pipe->allowPeer(::getpid());
        std::unique_ptr<LocalPipe> client = connectLocalPipe(localPipePath(channel), 500, &error);
        if (!client || !pipe->accept(2000)) {
            std::fprintf(stderr, "no connection: %s\n", error.c_str());
            return 1;
        }
        std::thread peer([&] { readAll(*client); });
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s)
            senders.emplace_back([&, s] {
                std::vector<std::uint8_t> body(64 + 97 * s, std::uint8_t('a' + s));
                for (int i = 0; i < kFramesEach; ++i)
                    pipe->send(zipc::kAudioFrame, body.data(), 16, body.data() + 16, body.size() - 16);
            });
        std::thread ender([&, round] {
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 7)));
            if (round % 2 == 0)
                pipe->finish();
            else
                pipe->close();
        });
        for (auto& t : senders)
            t.join();
        ender.join();
        pipe.reset();  // the writer ends and the socket closes: the peer sees the end
        peer.join();
    }
    if (broken.load() != 0) {
        std::fprintf(stderr, "%ld torn frames\n", broken.load());
        return 1;
    }
    std::printf("zoom pipe: %d rounds, %ld whole frames\n", kRounds, frames.load());
    return 0;
}
