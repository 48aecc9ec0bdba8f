#pragma once
// The program's return picture into a meeting as one outgoing video track.
// The meeting client makes one per session, reads its SSRC for its
// description, attaches it to the negotiated track, sets its target rate
// and frame rate, and pushes pictures (at most 30 a second, NV12). The
// sender's encoder thread takes the newest picture, scales it to the
// peer's pixel budget, follows the reported loss with its rate, keeps a
// VP8 or H.264 encoder open and hands each encoded frame to the track,
// whose chain packetizes it and answers the peer's RTCP (sender reports,
// retransmissions, key-frame requests, the loss it reports).
//
// Threads: push comes from the render thread and never waits on encoding
// (nor copies: the picture's buffer is swapped in); attach from the GUI
// thread or a WebRTC callback; stats, stop and the settings from the GUI
// thread. The settings and counters are atomics.
#include "meetings/media/media_clock.h"
#include "meetings/media/nv12_picture.h"
#include "meetings/media/send_format.h"
#include "meetings/media/sender_thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kvn::rtc {
class Track;
}

namespace kvn::telemost {

class SendFeedback;

// Negotiated header extensions; an id of 0 or less was not negotiated.
struct RtpExtensions {
    std::string mid;
    int midId = 0;
    std::string rid;
    int ridId = 0;
    int layersId = 0;
};

class VideoSender {
    // What the track's handlers reach (key-frame requests, the layers
    // extension's figures): shared with them, so it outlives the sender.
    struct Shared {
        std::atomic<bool> keyframeRequested{true};
        std::atomic<int64_t> plis{0};
        std::atomic<int> width{0}, height{0}, kbps{0}, fps{30};
    };

public:
    struct Stats {
        int64_t offered = 0;   // pictures pushed
        int64_t replaced = 0;  // pushed over one not yet taken (lost, as push says)
        int64_t frames = 0;
        int64_t bytes = 0;
        int64_t plis = 0;
        int width = 0, height = 0, kbps = 0, loss = 0;
        std::string encoder;
    };

    // `service` names the meeting service in the log ("Teams").
    explicit VideoSender(std::string service, std::shared_ptr<MediaClock> clock = steadyClock());
    explicit VideoSender(std::shared_ptr<MediaClock> clock = steadyClock());
    ~VideoSender();
    VideoSender(const VideoSender&) = delete;
    VideoSender& operator=(const VideoSender&) = delete;

    // Builds the track's outgoing chain and starts the encoder thread (once);
    // again for a renegotiated track. Nothing once stopping.
    void attach(std::shared_ptr<rtc::Track> track, int payloadType, bool h264, const RtpExtensions& extensions);
    // Replaces the pending picture (an older one not yet taken is lost).
    // The picture's buffer goes in and `picture` takes back a spent one to
    // fill next: pictures circulate without a copy or an allocation.
    void push(Nv12Picture& picture);
    void push(Nv12Picture&& picture);
    Stats stats() const;
    void setFormat(const SendFormat& format);
    // Once: joins the thread, closes the track.
    void stop();

    const uint32_t ssrc;

private:
    const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();

public:
    std::atomic<bool> stopping{false};
    std::atomic<bool> sending{true};
    std::atomic<bool>& keyframeRequested = shared_->keyframeRequested;
    std::atomic<bool> h264{false};
    std::atomic<int> targetKbps{1500};
    std::atomic<int>& fps = shared_->fps;
    std::atomic<int> maxPixels{0};

private:
    friend class VideoEncodeThread;
    void install(std::shared_ptr<rtc::Track> track, int payloadType, bool h264, const RtpExtensions& extensions);
    void encodeLoop();

    const std::string service_;
    const std::shared_ptr<MediaClock> clock_;
    mutable std::mutex trackMutex_;  // track_, feedback_
    std::shared_ptr<rtc::Track> track_;
    std::shared_ptr<SendFeedback> feedback_;
    std::mutex pendingMutex_;
    std::condition_variable pendingCond_;
    Nv12Picture pending_;
    bool hasPending_ = false;
    std::atomic<int64_t> offered_{0}, replaced_{0}, frames_{0}, bytes_{0};
    std::atomic<int> loss_{0};
    mutable std::mutex statsMutex_;
    std::string encoder_;
    SenderThread thread_{stopping};  // last: joined before the rest goes
};

}  // namespace kvn::telemost
