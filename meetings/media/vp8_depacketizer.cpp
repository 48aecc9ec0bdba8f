/*
 * Strips the descriptor from each VP8 payload and appends the rest to the picture. startSeen_
 * lasts from one add() to the next, so begin() has to come before each picture's first payload.
 */
#include "meetings/media/vp8_depacketizer.h"

namespace kvn::telemost {

void Vp8Depacketizer::add(const uint8_t* p, size_t length, CodedPicture& picture)
{
    const bool extended = p[0] & 0x80, start = p[0] & 0x10;
    const int partition = p[0] & 0x07;
    size_t at = 1;
    if (extended) {
        if (length < 2) {
            picture.damaged = true;
            return;
        }
        const uint8_t x = p[1];
        at = 2;
        if (x & 0x80) {
            if (at >= length) {
                picture.damaged = true;
                return;
            }
            // The top bit chooses a two-byte picture ID: for 90 80 81 2C the data starts at offset
            // 4.
            at += (p[at] & 0x80) ? 2 : 1;
        }
        if (x & 0x40)
            at += 1;  // TL0PICIDX
        if (x & 0x30)
            at += 1;  // TID and KEYIDX share a byte
    }
    if (at > length) {
        picture.damaged = true;
        return;
    }
    if (at == length)
        return;
    if (start && partition == 0) {
        // A repeated start is appended without opening a second unit.
        if (!startSeen_) {
            startSeen_ = true;
            picture.newUnit();
            picture.keyframe = (p[at] & 0x01) == 0;  // the inverse key-frame flag
        }
    } else if (!startSeen_) {
        picture.damaged = true;
        return;
    }
    picture.append(p + at, length - at);
}

}  // namespace kvn::telemost
