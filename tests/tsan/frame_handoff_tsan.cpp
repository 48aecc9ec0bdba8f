// Producers deliver pictures into three inputs (latest-wins, queued that
// switches mode, and genlock) while a GUI-like thread snapshots the feeds and
// flips the modes, and a render-like thread pops queues, runs pull callbacks
// and reads pictures. Built with ThreadSanitizer: any race fails the run;
// the program itself checks that every picture read is whole.
#include "model/input_state.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace kvn;

// Two producers for each of three inputs make 120000 deliveries in all.
constexpr int kPicturesPerProducer = 20000;
constexpr int kWidth = 16;
constexpr int kHeight = 9;

std::atomic<long> genlockPictures{0};
std::atomic<long> brokenPictures{0};
std::atomic<bool> running{true};

// Relaxed order is enough for a plain count that main reads after joining the threads.
void countGenlock(const std::string&) { genlockPictures.fetch_add(1, std::memory_order_relaxed); }

// Every byte of a picture carries the same stamp.
FramePtr stampedPicture(int stamp)
{
    auto frame = VideoFrame::allocate(PixFmt::Rgba, kWidth, kHeight);
    // Fills whole rows including any stride padding, the same span that check() reads. Only the
    // low byte is kept: stamp 300 becomes 44.
    std::memset(frame->planes[0], stamp & 0xFF, std::size_t(frame->strides[0]) * kHeight);
    return frame;
}

void check(const FramePtr& frame)
{
    if (!frame)
        return;  // "no picture"
    const std::uint8_t* p = frame->planes[0];
    const std::size_t size = std::size_t(frame->strides[0]) * std::size_t(frame->height);
    // A picture mixed from two stamps differs somewhere from its first byte. It counts once per
    // check, however many bytes are wrong.
    for (std::size_t i = 1; i < size; ++i)
        if (p[i] != p[0]) {
            brokenPictures.fetch_add(1);
            return;
        }
}

InputState input(const char* key)
{
    InputState in;
    in.key = key;
    in.type = "Camera";
    return in;
}

}  // namespace

int main()
{
    // Installed before any thread starts, so no delivery can meet a hook that is being changed.
    setGenlockHook(countGenlock);
    Source latest(input("latest"));
    Source queued(input("queued"));
    Source paced(input("genlock"));
    queued.queued = true;
    paced.genlock = true;
    Source* sources[] = {&latest, &queued, &paced};

    std::vector<std::thread> producers;
    for (Source* source : sources)
        for (int n = 0; n < 2; ++n)
            producers.emplace_back([source, n] {
                // Stamps are even for producer 0 and odd for producer 1, and the low byte keeps
                // that, so a mix of their pictures always shows. Every 997th delivery, from i = 0
                // on, is null: 21 per producer.
                for (int i = 0; i < kPicturesPerProducer; ++i)
                    source->deliver(i % 997 == 0 ? nullptr : stampedPicture(i * 2 + n));
            });

    std::thread gui([&] {
        std::int64_t seen[3] = {};
        for (int turn = 0; running; ++turn) {
            for (int i = 0; i < 3; ++i) {
                Source* s = sources[i];
                if (s->feed->serial.load() != seen[i]) {
                    // Noted before the picture is fetched, so a later publish changes the serial
                    // again and the next turn looks once more.
                    seen[i] = s->feed->serial.load();
                    check(s->feed->latestFrame());
                }
                (void)s->measuredRate();
                (void)s->jitterMs.load();
            }
            // The periods 50, 70 and 30 drift apart, so the flips meet in changing combinations;
            // turn 0 does all three.
            if (turn % 50 == 0)
                queued.queued = !queued.queued;
            if (turn % 70 == 0)
                paced.genlock = !paced.genlock;
            // Turns 0, 60, 120 remove the callback and 30, 90, 150 install one. It takes turn by
            // value, since it outlives this pass of the loop.
            if (turn % 30 == 0)
                latest.feed->setPull(turn % 60 == 0 ? std::function<void()>() : [&latest, turn] {
                    latest.feed->publish(stampedPicture(turn));
                });
            std::this_thread::yield();
        }
        latest.feed->setPull({});
    });

    std::thread render([&] {
        std::int64_t dropped = 0;
        while (running) {
            for (Source* s : sources) {
                FrameFeed& feed = *s->feed;
                if (feed.pending.load())
                    feed.takeQueued(s->measuredRate() > 30 ? 1 : 2, &dropped);
                // Runs before the check, so a picture that the callback publishes can be read in
                // the same pass.
                feed.runPull();
                check(feed.latestFrame());
            }
            std::this_thread::yield();
        }
        std::printf("render thread counted %lld dropped pictures\n", static_cast<long long>(dropped));
    });

    for (std::thread& t : producers)
        t.join();
    // Cleared only after the producers have ended, so both loops run against live deliveries
    // throughout, and before the joins below, which would otherwise wait forever.
    running = false;
    gui.join();
    render.join();

    std::printf("delivered %d pictures per producer, %ld genlock hook calls, %ld broken pictures\n",
                kPicturesPerProducer, genlockPictures.load(), brokenPictures.load());
    // Covers torn pictures only; ThreadSanitizer sets a failing exit code of its own for a race.
    return brokenPictures.load() == 0 ? 0 : 1;
}
