#pragma once
// Receive thread of a video receiver: RTP packets of one stream, already in
// sequence order, become coded pictures. A picture is the packets of one
// RTP timestamp up to the marker; the codec's depacketizer (H.264 per RFC
// 6184 in packetization mode 1, VP8 per RFC 7741, VP9 per its payload
// descriptor) strips the payload format into coded units (one decoder
// packet each), and every finished picture is handed on with whether it
// misses data and whether it is a key frame. Loss is not repaired here: a
// picture with a missing packet goes on damaged.
#include "meetings/media/coded_picture.h"
#include "meetings/media/h264_depacketizer.h"
#include "meetings/media/payload_map.h"
#include "meetings/media/vp8_depacketizer.h"
#include "meetings/media/vp9_depacketizer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvn::telemost {

enum class VideoCodec { H264, Vp8, Vp9 };

// "vp9", "vp8"; every other name is H.264.
VideoCodec videoCodecOf(const std::string& name);

class FrameAssembler {
public:
    using Units = CodedPicture::Units;
    // A finished picture: its units (valid during the call), whether it is
    // damaged, a key frame, and its RTP timestamp.
    using Emit = std::function<void(const Units& units, bool damaged, bool keyframe, uint32_t timestamp)>;

    // A picture that grows past this (a stream that never closes one) is
    // handed on damaged and the rest of it dropped.
    static constexpr size_t kMaxPictureBytes = size_t(16) << 20;

    explicit FrameAssembler(Emit emit);

    // A new stream, SSRC or decoder, or the receiver parked.
    void reset();
    // One packet of the stream, read by parseRtp.
    void add(const RtpInfo& packet, VideoCodec codec);

private:
    void startOrContinue(const RtpInfo& packet, VideoCodec codec);
    void emit();

    Emit emit_;
    bool inFrame_ = false;
    bool haveLastSeq_ = false;
    bool gapPending_ = false;  // a break between pictures: the next starts damaged
    uint16_t lastSeq_ = 0;
    uint32_t frameTimestamp_ = 0;
    VideoCodec codec_ = VideoCodec::H264;  // the picture's
    CodedPicture picture_;
    H264Depacketizer h264_;
    Vp8Depacketizer vp8_;
    Vp9Depacketizer vp9_;
    bool overflowing_ = false;  // dropping the rest of an oversized picture
    uint32_t overflowTimestamp_ = 0;
};

}  // namespace kvn::telemost
