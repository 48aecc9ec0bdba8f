// The meetings' return feed under ThreadSanitizer: a render-like thread
// runs the feed's frame hook as fast as it can, a mix-like thread writes
// every tap the feed made, and the feed's own sound thread reads its tap,
// while a GUI-like thread starts and stops the return with changing
// sources, follows the frames, replaces the tap as the inputs change and
// at last deletes the feed with the hook still running. Any race fails the
// run; the program checks that no picture reaches the session after a stop
// returned.
#include "audio/audio_tap.h"
#include "meetings/common/meeting_session.h"
#include "meetings/common/return_feed.h"
#include "meetings/media/video_encoder.h"
#include "tests/meetcommon/null_session.h"

#include <QObject>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace kvn;

constexpr int kRounds = 120;

struct Session : meeting::NullSession {
    std::atomic<bool> stopped{false};
    std::atomic<long> late{0}, pictures{0}, sound{0};

    void pushReturnVideo(telemost::Nv12Picture& picture) override
    {
        ++pictures;
        if (stopped || picture.pixels.size() < std::size_t(picture.width) * std::size_t(picture.height))
            ++late;
    }
    void pushReturnAudio(const float*, size_t frames) override { sound += long(frames); }
};

struct Taps {  // the audio engine's tap list, as its mix thread reads it
    std::mutex mutex;
    std::vector<std::shared_ptr<AudioTap>> list;
};

}  // namespace

int main()
{
    Session session;
    Taps taps;
    std::mutex hookMutex;  // the compositor's frame-hook mutex
    meeting::ReturnPorts::Hook hook;
    meeting::ReturnPorts ports;
    ports.addFrameHook = [&](meeting::ReturnPorts::Hook h) {
        std::lock_guard lock(hookMutex);
        hook = std::move(h);
    };
    std::atomic<int> outputWidth{1920};
    ports.pollCapture = [](const std::string&, const ViewKind&, int w, int h, std::vector<std::uint8_t>& nv12) {
        nv12.resize(std::size_t(w) * std::size_t(h) * 3 / 2, 0x80);
        return true;
    };
    ports.outputSize = [&] { return std::pair{outputWidth.load(), 1080}; };
    ports.resolveView = [](const std::string& source) {
        return source == "MultiView" ? ViewKind{ViewKind::Multiview, {}, 0} : ViewKind{};
    };
    int viewUsers = 0;
    ports.countView = [&](const ViewKind&, bool use) { viewUsers += use ? 1 : -1; };
    ports.addTap = [&](const std::string& name, int channels) {
        auto tap = std::make_shared<AudioTap>(name, channels);
        std::lock_guard lock(taps.mutex);
        taps.list.push_back(tap);
        return tap;
    };
    ports.removeTap = [&](const std::shared_ptr<AudioTap>& tap) {
        std::lock_guard lock(taps.mutex);
        std::erase(taps.list, tap);
    };
    std::vector<std::string> inputs{"k1"};
    QObject context;
    auto feed = std::make_unique<meeting::ReturnFeed>(
        "tsan:return", session, meeting::ReturnFeed::Owner{&context, [] { return true; }, [&] { return inputs; }}, ports);

    std::atomic<bool> running{true};
    std::thread render([&] {
        for (long frame = 0; running; ++frame) {
            {
                std::lock_guard lock(hookMutex);
                if (hook)
                    hook(frame, frame % 2 ? 60.0 : 25.0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // the next frame
        }
    });
    std::thread mix([&] {
        std::vector<float> block(2 * 480, 0.25f);
        while (running) {
            {
                std::lock_guard lock(taps.mutex);
                for (const auto& tap : taps.list)
                    tap->ring.write(block.data(), 480);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const char* videos[] = {"Output 1", "MultiView", "None"};
    const char* audios[] = {"Master", "Bus C", "None"};
    for (int round = 0; round < kRounds; ++round) {
        session.stopped = false;
        feed->start(videos[round % 3], audios[(round / 3) % 3], round % 5 == 0);
        for (int i = 0; i < 5; ++i) {
            feed->update();
            outputWidth = i % 2 ? 1440 : 1920;
            inputs.push_back("k" + std::to_string(i + 2));
            feed->apply();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        inputs.resize(1);
        feed->stop();
        session.stopped = true;  // a push from here on came after the stop
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    feed.reset();  // the service gone; the hook stays registered and runs on
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    running = false;
    render.join();
    mix.join();
    std::printf("return feed: %ld pictures, %ld sound frames, %ld after a stop, %d views held, %zu taps left\n",
                session.pictures.load(), session.sound.load(), session.late.load(), viewUsers, taps.list.size());
    return session.late == 0 && viewUsers == 0 && taps.list.empty() && session.pictures > 0 && session.sound > 0 ? 0 : 1;
}
