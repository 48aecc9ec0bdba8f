#pragma once
// The sound of a network sender: a tap of the audio engine read on a thread
// of its own and handed on as planar float blocks of 480 to 4800 frames
// (10 to 100 ms at 48 kHz), as the mix thread produces it, times a gain.
// While fewer than 480 frames wait it sleeps 4 ms at a time. Sound queued
// before the start is skipped.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kvn {

class AudioTapHost;
struct AudioTap;

namespace netout {

class AudioPump {
public:
    // Pump thread: planar samples (channel after channel), channels, frames.
    using Callback = std::function<void(const float* planar, int channels, int frames)>;

    // Opens a tap of `source` with audioChannelsFor(source) channels on
    // `host` and starts the pump thread. Any thread but the mix thread.
    AudioPump(AudioTapHost& host, const std::string& source, float gain, Callback callback);
    // Stops and joins the thread, then takes the tap out.
    ~AudioPump();
    AudioPump(const AudioPump&) = delete;
    AudioPump& operator=(const AudioPump&) = delete;

    int channels() const;

private:
    void run();

    AudioTapHost& host_;
    const float gain_;
    const Callback callback_;
    std::shared_ptr<AudioTap> tap_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace netout
}  // namespace kvn
