// The meeting media layer's video receiver under ThreadSanitizer: one
// thread pushes a real VP8 stream (again and again, as new generations),
// one resets the generation and reads the statistics, one reads the
// statistics and stops the receiver under the others; the receiver's own
// threads decode and deliver meanwhile.
#include "meetings/media/payload_map.h"
#include "meetings/media/video_receiver.h"
#include "vp8_stream.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace kvn::telemost;

int main()
{
    const std::vector<test::EncodedPicture> pictures = test::encodeVp8(30, 64, 48, 10);
    if (pictures.empty()) {
        std::puts("no libvpx encoder");
        return 0;
    }
    std::atomic<int64_t> delivered{0};
    std::atomic<int64_t> rtcp{0};
    auto receiver = std::make_shared<VideoReceiver>("tsan", [&](const std::string&, uint64_t, AVFrame* frame) {
        if (frame->width == 64)
            ++delivered;
    });
    receiver->configure(PayloadMap{{{96, "vp8"}}, {}}, [&](const std::vector<uint8_t>&) { ++rtcp; });
    receiver->reset(1, true);

    std::atomic<bool> done{false};
    std::thread pusher([&] {
        uint16_t sequence = 0;
        // Until the stopper is done, not a count of rounds: a reset clears
        // what waits to be shown, so the pictures must go on after the last.
        for (int round = 0; !done.load(); ++round) {
            for (const std::vector<uint8_t>& packet : test::packetizeVp8(pictures, sequence, 0x7000 + round % 2))
                receiver->push(packet.data(), packet.size());
            sequence = uint16_t(sequence + 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::thread resetter([&] {
        for (uint64_t generation = 2; generation < 60 && !done.load(); ++generation) {
            receiver->reset(generation, generation % 5 != 0);
            receiver->stats();
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
    });
    std::thread stopper([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (delivered.load() < 20 && std::chrono::steady_clock::now() < until) {
            receiver->stats();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        receiver->stop();
        receiver->stop();
        done = true;
    });
    pusher.join();
    resetter.join();
    stopper.join();
    const uint8_t late[12] = {0x80, 96};
    receiver->push(late, sizeof late);
    const VideoReceiver::Stats stats = receiver->stats();
    std::printf("delivered %lld, decoded %lld, packets %lld, rtcp %lld\n", static_cast<long long>(delivered.load()),
                static_cast<long long>(stats.frames), static_cast<long long>(stats.packets),
                static_cast<long long>(rtcp.load()));
    return delivered.load() >= 20 ? 0 : 1;
}
