/*
 * Carries sound from an audio tap to a callback on a thread that the constructor starts and the
 * destructor ends. Each round waits for enough frames, reads a block, splits it by channel with
 * the gain applied and calls back on that thread. The next round overwrites the block, so the
 * callback must copy what it keeps.
 */
#include "devices/netvideo/audio_pump.h"

#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "devices/netvideo/sender_controller.h"
#include "platform/denormals.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kvn::netout {

namespace {
constexpr std::uint64_t kMinFrames = 480;   // 10 ms at 48 kHz
constexpr std::uint64_t kMaxFrames = 4800;  // 100 ms
constexpr auto kIdle = std::chrono::milliseconds(4);
}  // namespace

AudioPump::AudioPump(AudioTapHost& host, const std::string& source, float gain, Callback callback)
    : host_(host), gain_(gain), callback_(std::move(callback)), tap_(host.addTap(source, audioChannelsFor(source)))
{
    thread_ = std::thread([this] { run(); });
}

AudioPump::~AudioPump()
{
    // The thread reads the tap's ring until it is joined, so the tap is removed last.
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
    host_.removeTap(tap_);
}

int AudioPump::channels() const { return tap_->channels; }

void AudioPump::run()
{
    flushDenormalsToZero();
    const int channels = tap_->channels;
    std::vector<float> interleaved(std::size_t(channels) * kMaxFrames);
    std::vector<float> planar(interleaved.size());
    tap_->ring.discardWaiting();
    while (!stop_.load()) {
        const std::uint64_t waiting = tap_->ring.available();
        if (waiting < kMinFrames) {
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + kIdle);
            continue;
        }
        // With 6000 frames waiting, this round takes 4800 and leaves 1200.
        const auto frames = std::size_t(tap_->ring.read(interleaved.data(), std::min(waiting, kMaxFrames)));
        for (int c = 0; c < channels; ++c) {
            // Planes are packed by the frames read, not by kMaxFrames: with 2 channels and 480
            // frames, interleaved[7] lands at planar[483].
            float* plane = planar.data() + std::size_t(c) * frames;
            for (std::size_t i = 0; i < frames; ++i)
                plane[i] = interleaved[i * std::size_t(channels) + std::size_t(c)] * gain_;
        }
        if (frames > 0)
            callback_(planar.data(), channels, int(frames));
    }
}

}  // namespace kvn::netout
