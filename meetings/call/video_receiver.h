#pragma once
// A call's received video: H.264 RTP packets queued by the network thread,
// put in order, depacketized and decoded on the decode thread, scheduled,
// and handed to the input on the presentation thread when due. Built on
// the received video chain the meetings share (meetings/media/video_chain.h)
// with the call's values: one payload type of H.264, as many decoder
// threads as FFmpeg finds cores, "Kavren Call: no H.264 decoder" once, the
// stream always shown. Bounds: 4000 queued packets (the oldest dropped),
// 3000 waiting in order, 30 pictures in playout.
#include "meetings/call/media_counters.h"
#include "meetings/media/h264_depacketizer.h"
#include "meetings/media/video_chain.h"
#include "platform/rtc/message.h"
#include "sources/source.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kvn::call {

// RFC 6184 back into Annex B access units: the meetings' depacketizer.
using H264Depacketizer = telemost::H264Depacketizer;

class ScalerCache;

class VideoReceiver {
public:
    struct Hooks {
        std::function<bool()> requestKeyframe;          // a PLI now: true when the track sent one
        std::function<void(FramePtr picture)> deliver;  // to the input
        std::function<void(int width, int height)> onVideoSize;
    };
    static constexpr std::size_t kMaxQueuedPackets = telemost::VideoChain::kMaxQueuedPackets;

    VideoReceiver(MediaCounters& counters, Hooks hooks);
    ~VideoReceiver();

    void setPayloadType(int payloadType);
    // The network thread: a packet as the track's chain leaves it, its
    // header the one the transport read.
    void queueVideoPacket(const rtc::message_ptr& packet);
    void queueVideoPacket(rtc::binary packet);
    // At most every 300 ms unless forced; true when a request went out.
    bool requestKeyframe(bool force) { return chain_.requestKeyframe(force); }
    // The two threads' bodies, until `closed`.
    void videoDecodeLoop(const std::atomic<bool>& closed);
    void presentLoop(const std::atomic<bool>& closed);
    // Wakes both threads (the session closes).
    void wake() { chain_.wake(); }

private:
    void present(const AVFrame* picture);

    const Hooks hooks_;
    std::unique_ptr<ScalerCache> scalers_;  // the presentation thread's
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    telemost::VideoChain chain_;
};

}  // namespace kvn::call
