#pragma once
// The program's return sound into a meeting as one outgoing Opus track.
// The return feed's sound thread pushes 48 kHz stereo blocks every 10 ms;
// the sender's thread cuts them into Opus frames, encodes them (libopus,
// else FFmpeg's own encoder) and hands each packet to the track, whose
// chain packetizes it and sends sender reports. Muted, it keeps its timing
// and sends encoded silence.
#include "meetings/media/opus_encoder.h"
#include "meetings/media/sender_thread.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kvn::rtc {
class Track;
}

namespace kvn::telemost {

// The sender's queue rule: past 48,000 floats (half a second) only the
// newest 3,840 (40 ms) stay; then the new frames are appended.
void appendBounded(std::deque<float>& queue, const float* samples, size_t frames);
class AudioSender {
public:
    // `service` names the meeting service in the log ("Teams").
    explicit AudioSender(std::string service = "Media");
    ~AudioSender();
    AudioSender(const AudioSender&) = delete;
    AudioSender& operator=(const AudioSender&) = delete;

    // The chain (Opus packetizer at 48 kHz, sender reports) and, once, the
    // encoder thread; again for a renegotiated track. Nothing once stopping.
    void attach(std::shared_ptr<rtc::Track> track, int payloadType);
    // Any thread: `frames` interleaved stereo frames.
    void push(const float* samples, size_t frames);
    // Once: joins the thread, closes the track.
    void stop();

    const uint32_t ssrc;
    std::atomic<bool> stopping{false};
    std::atomic<bool> sending{true};
    std::atomic<int64_t> packetsSent{0};

private:
    void encodeLoop();

    const std::string service_;
    std::mutex trackMutex_;
    std::shared_ptr<rtc::Track> track_;
    std::mutex queueMutex_;
    std::condition_variable queueCond_;
    std::deque<float> queue_;
    SenderThread thread_{stopping};  // last: joined before the rest goes
};

}  // namespace kvn::telemost
