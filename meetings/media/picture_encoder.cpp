#include "meetings/media/picture_encoder.h"

#include "meetings/media/send_feedback.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kvn::telemost {

PictureEncoder::PictureEncoder(EncoderRules rules, uint32_t timestampBase, Opener open, Events events)
    : rate_(rules.rate), keyframes_(rules.keySpacingUs), timestampBase_(timestampBase), open_(std::move(open)),
      events_(std::move(events))
{
}

int PictureEncoder::rate(int targetKbps, const SendFeedback* feedback, int64_t nowUs)
{
    bool reported = false;
    if (feedback) {
        if (const int64_t reportUs = feedback->reportUs.load(); reportUs != lastReportUs_) {
            lastReportUs_ = reportUs;
            lossPercent_ = feedback->fractionLost.load() * 100 / 256;
            reported = true;
        }
    }
    return rate_.step(targetKbps, reported, lossPercent_, nowUs);
}

bool PictureEncoder::open(const Nv12Picture& picture, int fps, int kbps, int64_t nowUs,
                          std::atomic<bool>& keyframeWanted)
{
    lastOpenUs_ = nowUs;
    std::string error;
    if (!open_(encoder_, picture.width, picture.height, fps, kbps, error)) {
        if (error != lastError_ && events_.failed)
            events_.failed(error);
        lastError_ = error;
        return false;
    }
    keyframeWanted = true;
    if (events_.opened)
        events_.opened(encoder_);
    return true;
}

bool PictureEncoder::encode(const Nv12Picture& picture, int64_t nowUs, int targetKbps, int fps,
                            const SendFeedback* feedback, std::atomic<bool>& keyframeWanted, const Sink& sink)
{
    const int kbps = rate(targetKbps, feedback, nowUs);
    switch (encoderAction(encoder_.shape(), picture.width, picture.height, fps, kbps, targetKbps,
                          rate_.targetChanged(), nowUs, lastOpenUs_)) {
    case EncoderAction::Keep:
        break;
    case EncoderAction::LiveRate:
        setLiveRate(encoder_, kbps);
        if (events_.rateChanged)
            events_.rateChanged(kbps);
        break;
    case EncoderAction::Reopen:
        if (!open(picture, fps, kbps, nowUs, keyframeWanted))
            return false;
        break;
    }

    if (origin_ < 0)
        origin_ = picture.timestampUs;
    int64_t pts = (picture.timestampUs - origin_) * 9 / 100;
    if (pts <= encoder_.lastPts)
        pts = encoder_.lastPts + 1;
    encoder_.lastPts = pts;
    if (!fillEncoderFrame(encoder_, picture))
        return false;
    AVFrame* frame = encoder_.frame;
    frame->pts = pts;
    // Requests closer together than the spacing wait for a later picture.
    if (keyframeWanted.load() && keyframes_.take(true, nowUs)) {
        keyframeWanted = false;
        frame->pict_type = AV_PICTURE_TYPE_I;
    } else {
        frame->pict_type = AV_PICTURE_TYPE_NONE;
    }
    if (avcodec_send_frame(encoder_.context, frame) < 0) {
        encoder_.close();  // opened again with the next picture
        return false;
    }
    AVPacket* packet = encoder_.packet;
    while (avcodec_receive_packet(encoder_.context, packet) == 0) {
        sink(packet->data, size_t(packet->size), uint32_t(timestampBase_ + uint64_t(packet->pts)));
        av_packet_unref(packet);
    }
    return true;
}

}  // namespace kvn::telemost
