/*
 * Rebuilds a picture's NAL units from its RTP payloads and appends them, each behind a start code,
 * to the caller's CodedPicture. The low five bits of a payload's first byte choose between a whole
 * unit, an aggregate and a fragment. Only the open fragment run is remembered between payloads, so
 * they must come in order, with end() after the last. Errors just set the damaged flag; bytes
 * already appended stay.
 */
#include "meetings/media/h264_depacketizer.h"

namespace kvn::telemost {
namespace {

constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
constexpr int kIdrSlice = 5;
constexpr int kStapA = 24;
constexpr int kFuA = 28;

}  // namespace

void H264Depacketizer::appendNal(const uint8_t* data, size_t length, CodedPicture& picture)
{
    picture.append(kStartCode, sizeof kStartCode);
    picture.append(data, length);
    if ((data[0] & 0x1F) == kIdrSlice)
        picture.keyframe = true;
}

void H264Depacketizer::add(const uint8_t* p, size_t length, CodedPicture& picture)
{
    const int type = p[0] & 0x1F;
    if (type >= 1 && type <= 23) {
        end(picture);
        appendNal(p, length, picture);
        return;
    }
    if (type == kStapA) {
        end(picture);
        // Each unit follows a two-byte big-endian size: in 24, 0, 2, x, y the size at 1 is 2, the
        // unit starts at 3, and the walk stops at 5.
        for (size_t at = 1; length >= 3 && at + 2 <= length;) {
            const size_t size = size_t(p[at]) << 8 | p[at + 1];
            at += 2;
            if (size > length - at) {
                picture.damaged = true;
                return;
            }
            if (size > 0)
                appendNal(p + at, size, picture);
            at += size;
        }
        return;
    }
    if (type == kFuA && length >= 2) {
        const uint8_t header = p[1];
        if (header & 0x80) {
            end(picture);
            // The fragmented unit's own NAL header: the indicator's
            // forbidden bit and priority, the fragment header's type.
            const uint8_t nal = uint8_t((p[0] & 0xE0) | (header & 0x1F));
            picture.append(kStartCode, sizeof kStartCode);
            picture.append(&nal, 1);
            fuActive_ = true;
            if ((header & 0x1F) == kIdrSlice)
                picture.keyframe = true;
        } else if (!fuActive_) {
            // Without its first fragment there is no NAL header to put in front, so the bytes are
            // dropped.
            picture.damaged = true;
            return;
        }
        picture.append(p + 2, length - 2);
        if (header & 0x40)
            fuActive_ = false;
        return;
    }
    picture.damaged = true;  // reserved, STAP-B, MTAP, FU-B, or FU-A without its header
}

void H264Depacketizer::end(CodedPicture& picture)
{
    if (fuActive_)
        picture.damaged = true;
    fuActive_ = false;
}

}  // namespace kvn::telemost
