#pragma once
// VP8 over RTP (RFC 7741) back into one coded unit per picture: the payload
// descriptor (its picture ID, TL0PICIDX, TID and KEYIDX) is read and
// dropped; the start of partition 0 begins the picture and says whether it
// is a key frame. Payloads before that start, or whose descriptor runs past
// them, damage the picture and are dropped.
#include "meetings/media/coded_picture.h"

#include <cstddef>
#include <cstdint>

namespace kvn::telemost {

class Vp8Depacketizer {
public:
    void begin() { startSeen_ = false; }
    void add(const uint8_t* payload, size_t length, CodedPicture& picture);

private:
    bool startSeen_ = false;  // the picture's start (S set, partition 0) arrived
};

}  // namespace kvn::telemost
