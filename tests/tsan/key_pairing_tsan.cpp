// Fill and key pairing as a DeckLink input runs it: the fill's capture
// thread hands fills, the key's capture thread keys, a GUI-like thread
// matches at its tick, reads the figures, zeroes them, takes the key in
// and out of trouble and resets; the deliver function (under the pairer's
// mutex) checks that every pair it gets is whole. Built with
// ThreadSanitizer: any race fails the run.
#include "devices/decklink/key_pairer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using kvn::decklink::FillFrame;
using kvn::decklink::KeyPairer;
using kvn::decklink::KeyPlane;

constexpr int kFrames = 20000;
constexpr std::int64_t kFrameUs = 20000;

std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main()
{
    std::atomic<long> broken{0}, delivered{0};
    KeyPairer pairer([&](FillFrame& fill, const KeyPlane* key) {
        if (!fill.holder || fill.width != 8 || (key && (!key->buffer || key->buffer.get()[0] != 255)))
            broken.fetch_add(1);
        delivered.fetch_add(1);
    });
    pairer.setFrameDuration(kFrameUs);
    std::atomic<bool> running{true};
    std::thread fills([&] {
        for (int n = 0; n < kFrames; ++n) {
            FillFrame fill;
            fill.holder = std::make_shared<int>(n);
            fill.width = 8;
            pairer.addFill(std::move(fill), n * kFrameUs, nowUs());
            if (n % 64 == 0)
                std::this_thread::yield();
        }
    });
    std::thread keys([&] {
        for (int n = 0; n < kFrames; ++n) {
            KeyPlane key;
            key.buffer = std::shared_ptr<std::uint8_t>(new std::uint8_t[4]{255, 255, 255, 255},
                                                       std::default_delete<std::uint8_t[]>());
            pairer.addKey(std::move(key), n * kFrameUs + 500, nowUs());
            if (n % 50 == 0)
                std::this_thread::yield();
        }
    });
    std::thread gui([&] {
        for (int n = 0; running.load(); ++n) {
            pairer.matchAt(nowUs());
            const KeyPairer::Stats stats = pairer.stats(nowUs());
            if (stats.pairs < 0 || stats.skewMeanUs < 0)
                broken.fetch_add(1);
            if (n % 97 == 0)
                pairer.zeroStats();
            if (n % 131 == 0) {
                pairer.setKeyExpected(false);
                pairer.setKeyExpected(true);
            }
            if (n % 173 == 0)
                pairer.reset();
        }
    });
    fills.join();
    keys.join();
    running.store(false);
    gui.join();
    pairer.reset();
    std::printf("key pairing: %ld pictures delivered, %ld broken\n", delivered.load(), broken.load());
    return broken.load() == 0 && delivered.load() > 0 ? 0 : 1;
}
