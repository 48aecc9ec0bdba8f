#pragma once
// One remote video stream of a meeting, received over RTP and handed to
// its owner as decoded pictures at a steady pace. Fed either attached (a
// track of the WebRTC layer: its description trimmed, a RecvFeedback as its
// media handler, every packet of it received) or configured (a payload map
// and a function that sends RTCP; the owner's demultiplexer pushes packets).
//
// The receiving itself is the shared video chain (video_chain.h); the
// receiver adds its feeding, its key-frame requests (PLI) and its threads.
//
// Threads: the receive thread reorders, assembles and decodes; the pacing
// thread calls onFrame at each picture's due time, with none of the
// receiver's locks held (onFrame must not stop or destroy its receiver).
// Every other call may come from any thread. The receiver never holds two
// of its locks at once and never calls out under one.
#include "meetings/media/media_clock.h"
#include "meetings/media/payload_map.h"
#include "meetings/media/video_chain.h"
#include "meetings/media/video_counts.h"
#include "platform/rtc/message.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

namespace kvn::rtc {
class Track;
}

namespace kvn::telemost {

class RecvFeedback;

class VideoReceiver : public std::enable_shared_from_this<VideoReceiver> {
public:
    // The picture (decoder's format and size) is freed when the call
    // returns: take a reference or copy what is needed.
    using FrameCallback = std::function<void(const std::string& name, uint64_t generation, AVFrame* frame)>;
    using RtcpSender = std::function<void(const std::vector<uint8_t>&)>;

    struct Stats {
        int64_t packets = 0;
        int64_t frames = 0;
        int64_t shown = 0;
        int64_t damaged = 0;
        int64_t plis = 0;
        int64_t nacks = 0;  // sequence numbers its feedback handler asked for
        int64_t recovered = 0;
        int64_t rtx = 0;
        int64_t bytes = 0;
        int32_t width = 0;
        int32_t height = 0;
        std::string codec;
    };

    static constexpr size_t kMaxQueuedPackets = VideoChain::kMaxQueuedPackets;

    // Starts both threads (std::system_error when one cannot start).
    // Make it with std::make_shared.
    // `service` names the meeting service in the log ("Teams").
    VideoReceiver(std::string service, std::string name, FrameCallback onFrame,
                  std::shared_ptr<MediaClock> clock = steadyClock());
    VideoReceiver(std::string name, FrameCallback onFrame, std::shared_ptr<MediaClock> clock = steadyClock());
    ~VideoReceiver();
    VideoReceiver(const VideoReceiver&) = delete;
    VideoReceiver& operator=(const VideoReceiver&) = delete;

    void attach(std::shared_ptr<rtc::Track> track);
    void configure(PayloadMap payloads, RtcpSender sendRtcp);
    // One RTP packet from the owner's demultiplexer.
    void push(const uint8_t* data, size_t length);
    // The same with the header read where it came in (nothing reads it again).
    void push(const RtpInfo& header, const uint8_t* data, size_t length);
    // Show (active) or park the stream under the owner's tag; a new tag
    // starts the stream afresh and drops pictures of the old one.
    void reset(uint64_t generation, bool active);
    void requestBitrate(uint32_t bitsPerSecond);
    Stats stats() const;
    // Once; joins both threads. Packets after it are ignored.
    void stop();

    const std::string& name() const { return name_; }
    // The stream's feedback handler (its NACK count), null until fed.
    std::shared_ptr<RecvFeedback> feedback() const;

private:
    void queuePacket(const rtc::message_ptr& packet);
    bool sendKeyframeRequest();
    void setCodec(const std::string& codec);

    const std::string service_;
    const std::string name_;
    const FrameCallback onFrame_;
    const std::shared_ptr<MediaClock> clock_;

    mutable std::mutex configMutex_;  // track_, feedback_, sendRtcp_
    std::shared_ptr<rtc::Track> track_;
    std::shared_ptr<RecvFeedback> feedback_;
    RtcpSender sendRtcp_;

    std::atomic<bool> stopped_{false};
    VideoCounts counts_;
    mutable std::mutex statsMutex_;
    std::string codec_;
    VideoChain chain_;  // the payload map, the queues, the receive and pacing state

    std::thread receiveThread_;
    std::thread pacingThread_;
};

}  // namespace kvn::telemost
