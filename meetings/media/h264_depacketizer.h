#pragma once
// H.264 over RTP (RFC 6184, packetization mode 1) back into Annex B: the
// payloads of one picture (single NAL units, STAP-A, FU-A) become one unit
// with 00 00 00 01 before every NAL unit; an IDR slice makes it a key
// frame. A fragment run that is cut, a size past its payload and the types
// the mode does not carry damage the picture. The one H.264 depacketizer of
// the program (the guest calls' and the meetings' receivers use it through
// FrameAssembler).
#include "meetings/media/coded_picture.h"

#include <cstddef>
#include <cstdint>

namespace kvn::telemost {

class H264Depacketizer {
public:
    // A picture begins.
    void begin() { fuActive_ = false; }
    // One non-empty payload of the picture, in sequence order.
    void add(const uint8_t* payload, size_t length, CodedPicture& picture);
    // The picture ends: a fragment run still open damages it.
    void end(CodedPicture& picture);

private:
    void appendNal(const uint8_t* data, size_t length, CodedPicture& picture);

    bool fuActive_ = false;  // an FU-A fragment run is open
};

}  // namespace kvn::telemost
