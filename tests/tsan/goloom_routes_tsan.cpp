// The Goloom's picture routing and return feed under ThreadSanitizer:
// receiver-like threads deliver pictures by the routes while the GUI-like
// thread reassigns slots and wanted streams; a return-feed-like thread
// pushes pictures and sound while the publisher is set up and torn down.
#include "meetings/media/video_encoder.h"
#include "meetings/media/video_receiver.h"
#include "meetings/telemost/goloom.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace kvn::telemost {

// Takes the place of a server's messages: it writes the receiver map and slot table directly, then
// lets the client's own startPublisher and applySlots act on them.
struct GoloomSignalling {
    static void prepare(Goloom& goloom)
    {
        // These mids are the ones the slots in reassign name; main fills the map before the
        // round's threads exist.
        for (const char* mid : {"v1", "v2", "v3"})
            goloom.videoReceivers_[mid] =
                std::make_shared<VideoReceiver>(mid, [](const std::string&, uint64_t, AVFrame*) {});
        goloom.startPublisher();
    }
    static void reassign(Goloom& goloom, int step)
    {
        // Consecutive steps swap A and B between v1 and v2, and the third slot alternates between
        // C and empty, so routes keep changing.
        if (step % 2)
            goloom.slots_ = {{"A", "v1", false}, {"B", "v2", true}, {"C", "v3", false}};
        else
            goloom.slots_ = {{"B", "v1", false}, {"A", "v2", false}, {}};
        goloom.applySlots();
    }
};

}  // namespace kvn::telemost

int main(int argc, char** argv)
{
    using namespace kvn::telemost;
    QCoreApplication app(argc, argv);
    std::atomic<int64_t> delivered{0};
    Goloom goloom({nullptr, nullptr, [&](const std::string&, bool, AVFrame*) { ++delivered; }, nullptr}, nullptr);
    // NV12 takes 1.5 bytes a pixel: 320 * 180 * 3 / 2 = 86400 bytes.
    Nv12Picture picture{std::vector<uint8_t>(320 * 180 * 3 / 2, 128), 320, 180, 0};
    const std::vector<float> sound(960, 0.1f);
    for (int round = 0; round < 3; ++round) {
        GoloomSignalling::prepare(goloom);
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&] {
                // A reassignment can fall between reading a route and delivering by it, so the
                // generation handed over may already be outdated. The null frame is fine for the
                // callback, which only counts.
                while (!stop.load())
                    for (const auto& [mid, route] : goloom.routes())
                        goloom.deliverPicture(mid, route.generation, nullptr);
            });
        threads.emplace_back([&] {
            while (!stop.load()) {
                goloom.pushVideo(picture);
                goloom.pushAudio(sound.data(), 480);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        for (int step = 0; step < 300; ++step) {
            GoloomSignalling::reassign(goloom, step);
            goloom.setWanted(step % 3 ? Goloom::Wanted{{"A", {640, 360}}, {"B#share", {320, 180}}} : Goloom::Wanted{});
            goloom.setSendFormat(1000 + step, 30);
            // True at steps 50, 150 and 250, where the first argument is true, false and true.
            if (step % 100 == 50)
                goloom.setSending(step % 200 == 50, true);
            (void)goloom.statistics();
        }
        stop = true;
        // The threads hold references to this round's stop flag, so they must end before it goes
        // out of scope.
        for (std::thread& thread : threads)
            thread.join();
        goloom.leave();  // receivers, senders and routes go
        goloom.pushVideo(picture);  // dropped
    }
    std::printf("goloom routes: %lld pictures delivered\n", static_cast<long long>(delivered.load()));
    // Without a delivery the run would have exercised no route, so it counts as failed.
    return delivered.load() > 0 ? 0 : 1;
}
