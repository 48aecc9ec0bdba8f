// The camera library's frame buffer under threads: a sender publishes
// (with its heartbeat thread beating), two readers wait for and copy
// pictures (each with its monitor thread), a third opens and lets go of
// receivers again and again, and the sender stops and is made anew while
// they read. Built with ThreadSanitizer: any race fails the run; the
// program checks that every copied picture is whole (one value throughout).
#include "vcam/frame_exchange.h"
#include "vcam/reader/camera_reader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr const char* kName = "Kavren Video Threads";
std::atomic<bool> stop{false};
std::atomic<long> torn{0};
std::atomic<long> copied{0};

bool whole(const std::vector<std::uint8_t>& picture)
{
    for (const std::uint8_t byte : picture)
        if (byte != picture.front())
            return false;
    return true;
}

void readPictures()
{
    std::vector<std::uint8_t> picture(std::size_t(kWidth) * kHeight * 3);
    while (!stop.load()) {
        softcam::CameraReader reader(kName);
        if (!reader.valid()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        for (int i = 0; i < 40 && !stop.load(); ++i)
            if (reader.next(picture.data()) == softcam::CameraReader::Delivery::Live) {
                ++copied;
                if (!whole(picture))
                    ++torn;
            }
    }
}

void churn()
{
    while (!stop.load()) {
        softcam::FrameExchange receiver = softcam::FrameExchange::openAsReceiver(kName);
        receiver.frameCount();
        softcam::FrameExchange copy = receiver;
        receiver.close();
        copy = softcam::FrameExchange();
    }
}

}  // namespace

int main()
{
    char folder[] = "/tmp/kvn-vcam-tsan-XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    std::vector<std::thread> threads;
    threads.emplace_back(readPictures);
    threads.emplace_back(readPictures);
    threads.emplace_back(churn);
    std::vector<std::uint8_t> picture(std::size_t(kWidth) * kHeight * 3);
    for (int round = 0; round < 20; ++round) {
        softcam::FrameExchange sender;
        for (int tries = 0; tries < 2000 && !sender.isOpen(); ++tries) {
            sender = softcam::FrameExchange::createAsSender(kName, kWidth, kHeight, 0);
            if (!sender.isOpen())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 200 && sender.isOpen(); ++i) {
            std::fill(picture.begin(), picture.end(), std::uint8_t(i));
            sender.publish(picture.data());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        sender.markStopped();
    }
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    std::printf("copied %ld pictures, %ld torn\n", copied.load(), torn.load());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return torn.load() == 0 && copied.load() > 0 ? 0 : 1;
}
