/*
 * Ties the shared video chain to one call: packets and both thread loops go straight to chain_,
 * which hands each picture back to present. There it becomes an input frame, a change of size is
 * announced, and the frame is delivered. The last size and the scaler cache are used by present
 * alone and have no lock, so it must stay on one thread.
 */
#include "meetings/call/video_receiver.h"

#include "app/log.h"
#include "meetings/call/decoded_frame.h"

#include <atomic>

namespace kvn::call {

// The chain's callbacks capture this and use hooks_ and scalers_. chain_ is declared after them,
// so it is built last and destroyed first.
VideoReceiver::VideoReceiver(MediaCounters& counters, Hooks hooks)
    : hooks_(std::move(hooks)), scalers_(std::make_unique<ScalerCache>()),
      chain_("call", 0, counters,
             {.sendKeyframeRequest = [this] { return hooks_.requestKeyframe && hooks_.requestKeyframe(); },
              .deliver = [this](AVFrame* picture, std::uint64_t) { present(picture); },
              .decoderFor =
                  [](const std::string&, bool found) {
                      static std::atomic<bool> warned{false};
                      if (!found && !warned.exchange(true))
                          logWarning(QStringLiteral("Kavren Call: no H.264 decoder"));
                  }},
             telemost::steadyClock())
{
    // Nothing is parked: the call's picture is always wanted.
    chain_.reset(0, true);
}

VideoReceiver::~VideoReceiver() = default;

void VideoReceiver::setPayloadType(int payloadType) { chain_.setPayloads({{{payloadType, "h264"}}, {}}); }

void VideoReceiver::queueVideoPacket(const rtc::message_ptr& packet)
{
    // A null message or one that isn't media is skipped here; the other overload takes bytes
    // without either check.
    if (packet && packet->type == rtc::Message::Binary)
        chain_.queuePacket(reinterpret_cast<const std::uint8_t*>(packet->data()), packet->size(), packet->rtp);
}

void VideoReceiver::queueVideoPacket(rtc::binary packet)
{
    chain_.queuePacket(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size());
}

void VideoReceiver::videoDecodeLoop(const std::atomic<bool>& closed) { chain_.decodeLoop(closed); }

void VideoReceiver::presentLoop(const std::atomic<bool>& closed) { chain_.paceLoop(closed); }

void VideoReceiver::present(const AVFrame* picture)
{
    FramePtr frame = toFrame(picture, *scalers_);
    if (!frame)
        return;
    // The stored size starts at 0 by 0, which toFrame never returns, so the first frame always
    // announces its size.
    if (frame->width != lastWidth_ || frame->height != lastHeight_) {
        lastWidth_ = frame->width;
        lastHeight_ = frame->height;
        if (hooks_.onVideoSize)
            hooks_.onVideoSize(lastWidth_, lastHeight_);
    }
    // Called without a test, unlike the other two hooks, so deliver must be set.
    hooks_.deliver(std::move(frame));
}

}  // namespace kvn::call
