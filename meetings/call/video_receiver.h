#pragma once
// A call's received video: RTP packets queued by the network thread, put
// in order, depacketized and decoded on the decode thread, scheduled, and
// handed to the input on the presentation thread when due. Bounds: 4000
// queued packets (the oldest dropped), 3000 waiting in order, 30 pictures
// in playout.
#include "meetings/call/media_counters.h"
#include "platform/rtc/message.h"
#include "sources/source.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace kvn::call {

class PlayoutQueue;

class VideoReceiver {
public:
    struct Hooks {
        std::function<bool(bool force)> requestKeyframe;  // a PLI, at most every 300 ms unless forced
        std::function<void(FramePtr picture)> deliver;    // to the input
        std::function<void(int width, int height)> onVideoSize;
    };
    static constexpr std::size_t kMaxQueuedPackets = 4000;

    VideoReceiver(MediaCounters& counters, Hooks hooks);
    ~VideoReceiver();

    void setPayloadType(int payloadType) { payloadType_ = payloadType; }
    // The network thread.
    void queueVideoPacket(rtc::binary packet);
    // The two threads' bodies, until `closed`.
    void videoDecodeLoop(const std::atomic<bool>& closed);
    void presentLoop(const std::atomic<bool>& closed);
    // Wakes both threads (the session closes).
    void wake();

private:
    struct Received {
        std::int64_t arrivalUs;
        rtc::binary packet;
    };

    MediaCounters& counters_;
    const Hooks hooks_;
    std::atomic<int> payloadType_{-1};
    std::mutex packetMutex_;
    std::condition_variable packetReady_;
    std::deque<Received> packets_;
    std::mutex playoutMutex_;
    std::condition_variable playoutReady_;
    std::unique_ptr<PlayoutQueue> playout_;
};

}  // namespace kvn::call
