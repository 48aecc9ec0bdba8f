// The Zoom input slots under ThreadSanitizer: a reader-like thread pushes
// pictures and sound to the streams while the GUI-like thread destroys and
// remakes the inputs' sources, rebinds their streams, sets cards and
// forgets inputs. Any race fails the run; the program checks that no
// picture reaches a source after its destructor ran (its feed, kept alive
// here, never moves again).
#include "meetings/zoom/zoom_source.h"

#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QGuiApplication>
#include <QImage>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace kvn;
using namespace kvn::zoom;

constexpr int kRounds = 600;
constexpr std::uint32_t kStreams = 6;

std::atomic<bool> running{true};

InputState zoomInput(int n)
{
    InputState input;
    input.key = "zoom-" + std::to_string(n);
    input.type = "Zoom";
    return input;
}

FramePtr picture()
{
    auto frame = VideoFrame::allocate(PixFmt::I420, 32, 18);
    return frame;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // a forgotten slot's source draws its card
    // Cards set up front: the sources then show them instead of drawing one.
    QImage card(64, 36, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::darkGray);
    for (int n = 0; n < 3; ++n)
        setCard(zoomInput(n).key, card);

    std::thread reader([] {
        std::vector<float> sound(960 * 2, 0.25f);
        std::uint32_t stream = 1;
        while (running.load()) {
            pushVideo(stream, picture());
            pushAudio(stream + kStreams, sound.data(), 960);
            stream = stream % kStreams + 1;
        }
    });

    struct Dead {
        std::shared_ptr<FrameFeed> feed;
        std::int64_t serial;
    };
    std::vector<Dead> dead;
    std::unique_ptr<ZoomSource> sources[3];
    long bad = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int n = round % 3;
        const std::string key = zoomInput(n).key;
        if (sources[n]) {
            dead.push_back({sources[n]->feed, 0});
            sources[n].reset();
            dead.back().serial = dead.back().feed->serial.load();
        }
        if (round % 60 == 0)
            forgetInput(key);
        sources[n] = std::make_unique<ZoomSource>(zoomInput(n));
        sources[n]->onInfo = [](const SourceInfo&) {};
        sources[n]->start();
        const std::uint32_t video = std::uint32_t(round % kStreams) + 1;
        bindStreams(key, video, video + kStreams);
        if (round % 5 == 0)
            setCard(key, card);
        (void)videoFramesOf(key);
        (void)audioFramesOf(key);
        if (dead.size() > 64) {
            for (const Dead& d : dead)
                if (d.feed->serial.load() != d.serial)
                    ++bad;
            dead.clear();
        }
    }
    running.store(false);
    reader.join();
    for (const Dead& d : dead)
        if (d.feed->serial.load() != d.serial)
            ++bad;
    for (auto& source : sources)
        source.reset();
    if (bad != 0) {
        std::fprintf(stderr, "%ld pictures reached a destroyed source\n", bad);
        return 1;
    }
    std::printf("zoom slots: %d rounds, no late picture\n", kRounds);
    return 0;
}
