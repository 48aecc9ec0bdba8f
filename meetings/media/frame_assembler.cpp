/*
 * Assembles RTP packets into pictures, in order of arrival. add() checks the sequence number, lets
 * startOrContinue() open or end a picture by its timestamp, passes the payload to the codec's
 * depacketizer and emits at the marker. Packets are not reordered: a gap in the numbers marks a
 * picture damaged instead of holding it back.
 */
#include "meetings/media/frame_assembler.h"

namespace kvn::telemost {

VideoCodec videoCodecOf(const std::string& name)
{
    if (name == "vp9")
        return VideoCodec::Vp9;
    if (name == "vp8")
        return VideoCodec::Vp8;
    // Every other name, an empty one included, is taken as H.264.
    return VideoCodec::H264;
}

FrameAssembler::FrameAssembler(Emit emit) : emit_(std::move(emit)) {}

void FrameAssembler::reset()
{
    inFrame_ = haveLastSeq_ = gapPending_ = false;
    overflowing_ = false;
    h264_.begin();
    picture_.clear();
}

void FrameAssembler::add(const RtpInfo& packet, VideoCodec codec)
{
    const uint16_t seq = packet.sequence;
    // The cast makes the number wrap: after 65535, 0 is in order.
    const bool inOrder = haveLastSeq_ && seq == uint16_t(lastSeq_ + 1);
    if (packet.payloadLength == 0) {
        // Padding only (browsers probe the bandwidth with it, on the last
        // picture's timestamp): the numbers are checked, nothing ends.
        if (haveLastSeq_ && !inOrder) {
            if (inFrame_)
                picture_.damaged = true;
            else
                gapPending_ = true;
        }
        lastSeq_ = seq;
        haveLastSeq_ = true;
        return;
    }
    if (overflowing_) {
        if (packet.timestamp == overflowTimestamp_) {
            // The rest of an oversized picture is skipped, but its numbers are followed so that
            // the next picture does not seem to begin after a gap.
            lastSeq_ = seq;
            return;
        }
        overflowing_ = false;
    }
    startOrContinue(packet, codec);
    switch (codec_) {
    case VideoCodec::Vp9:
        vp9_.add(packet.payload, packet.payloadLength, picture_);
        break;
    case VideoCodec::Vp8:
        vp8_.add(packet.payload, packet.payloadLength, picture_);
        break;
    case VideoCodec::H264:
        h264_.add(packet.payload, packet.payloadLength, picture_);
        break;
    }
    if (picture_.bytes() > kMaxPictureBytes) {
        picture_.damaged = true;
        emit();
        overflowing_ = true;
        // Further packets with this timestamp belong to the picture just given up.
        overflowTimestamp_ = frameTimestamp_;
        picture_.clear();
        return;
    }
    if (packet.marker)
        emit();
}

void FrameAssembler::startOrContinue(const RtpInfo& packet, VideoCodec codec)
{
    const uint16_t seq = packet.sequence;
    const bool inOrder = haveLastSeq_ && seq == uint16_t(lastSeq_ + 1);
    if (inFrame_ && packet.timestamp != frameTimestamp_) {
        // The previous picture lost its last packet.
        picture_.damaged = true;
        // emit() clears inFrame_, so the code below starts a new picture with this packet.
        emit();
    }
    if (inFrame_) {
        if (!inOrder)
            picture_.damaged = true;
    } else {
        inFrame_ = true;
        frameTimestamp_ = packet.timestamp;
        codec_ = codec;
        picture_.clear();
        h264_.begin();
        vp8_.begin();
        vp9_.begin();
        // A loss just before a picture may have taken its first packets: after 10, a start at 12
        // is damaged. The very first packet has nothing to compare with and is not.
        picture_.damaged = gapPending_ || (haveLastSeq_ && !inOrder);
        gapPending_ = false;
    }
    lastSeq_ = seq;
    haveLastSeq_ = true;
}

void FrameAssembler::emit()
{
    if (codec_ == VideoCodec::H264)
        h264_.end(picture_);
    inFrame_ = false;
    picture_.dropEmptyUnits();
    // An empty picture is still reported when damaged, so the receiver learns of the loss.
    if (picture_.units().empty() && !picture_.damaged)
        return;
    // The units are passed from picture_ itself, whose contents go when the next picture starts.
    emit_(picture_.units(), picture_.damaged, picture_.keyframe, frameTimestamp_);
}

}  // namespace kvn::telemost
