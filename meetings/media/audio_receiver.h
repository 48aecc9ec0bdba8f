#pragma once
// One remote Opus stream: RTP in, FFmpeg's Opus decoder, the sound
// converted to 48 kHz interleaved stereo float and handed to onAudio packet
// by packet, on the thread that delivered the packet (with the receiver's
// lock held: onAudio must not call back into it). The one audio receiver of
// the meetings and the guest calls. Fed attached to a track (receiver
// reports and REMB through a RecvFeedback held by the track, no NACK),
// configured with a payload map and pushed to, or fed the packets of a
// track whose chain the owner made (push of the message).
#include "meetings/media/payload_map.h"
#include "platform/rtc/message.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kvn::rtc {
class Track;
}

namespace kvn::telemost {

class OpusDecoder;

class AudioReceiver : public std::enable_shared_from_this<AudioReceiver> {
public:
    using AudioCallback = std::function<void(const std::string& name, const float* samples, size_t frames)>;

    // Make it with std::make_shared; nothing starts.
    AudioReceiver(std::string name, AudioCallback onAudio);
    ~AudioReceiver();
    AudioReceiver(const AudioReceiver&) = delete;
    AudioReceiver& operator=(const AudioReceiver&) = delete;

    void attach(std::shared_ptr<rtc::Track> track);
    // A packet as a track's chain leaves it (RTCP passes by).
    void push(const rtc::message_ptr& packet);
    void configure(PayloadMap payloads);
    // One RTP packet; decoded and handed on before it returns.
    void push(const uint8_t* data, size_t length);
    // The same with the header read where it came in (nothing reads it again).
    void push(const RtpInfo& header, const uint8_t* data, size_t length);
    // Once; packets after it are ignored.
    void stop();

    int64_t packets() const { return packets_.load(); }
    const std::string& name() const { return name_; }

private:
    const std::string name_;
    const AudioCallback onAudio_;
    std::mutex mutex_;  // held for the whole of push
    std::shared_ptr<rtc::Track> track_;
    std::unique_ptr<OpusDecoder> decoder_;  // made at the first usable packet, kept until stop
    PayloadMap payloads_;
    std::atomic<bool> stopped_{false};
    std::atomic<int64_t> packets_{0};
};

}  // namespace kvn::telemost
