#pragma once
// VP9 over RTP (its payload descriptor: picture ID, layer indices, the
// flexible mode's reference differences, the scalability structure) back
// into coded units: every layer frame (B set) begins a unit of its own. A
// picture is a key frame when its first layer frame is not predicted, is of
// spatial layer 0 and its own header agrees (FFmpeg's VP9 RTP sender never
// sets the inter-picture bit). A descriptor that runs past its payload, or
// a continuation with no layer frame begun, damages the picture.
#include "meetings/media/coded_picture.h"

#include <cstddef>
#include <cstdint>

namespace kvn::telemost {

class Vp9Depacketizer {
public:
    void begin() { startSeen_ = false; }
    void add(const uint8_t* payload, size_t length, CodedPicture& picture);

private:
    bool startSeen_ = false;  // the picture's first layer frame began
};

}  // namespace kvn::telemost
