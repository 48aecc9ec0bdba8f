#include "meetings/media/vp9_depacketizer.h"

namespace kvn::telemost {
namespace {

// Whether a VP9 frame's uncompressed header (its first byte) says key
// frame: frame marker 2, the profile, then show_existing_frame and
// frame_type, which is 0 for a key frame.
bool vp9HeaderSaysKey(const uint8_t* data, size_t length)
{
    if (length == 0 || (data[0] >> 6) != 2)
        return false;
    const int profile = (data[0] >> 5 & 1) | (data[0] >> 3 & 2);
    const int showExistingBit = profile == 3 ? 2 : 3;  // profile 3 has a reserved bit first
    const bool showExisting = data[0] >> showExistingBit & 1;
    const bool interFrame = data[0] >> (showExistingBit - 1) & 1;
    return !showExisting && !interFrame;
}

}  // namespace

void Vp9Depacketizer::add(const uint8_t* p, size_t length, CodedPicture& picture)
{
    const uint8_t flags = p[0];
    const bool pictureId = flags & 0x80, interPicture = flags & 0x40, layers = flags & 0x20,
               flexible = flags & 0x10, layerStart = flags & 0x08, structure = flags & 0x02;
    size_t at = 1;
    int spatialId = 0;
    bool readable = true;
    // Takes `n` bytes of the descriptor; false (and nothing taken) past its end.
    auto take = [&](size_t n) {
        if (!readable || n > length - at)
            return readable = false;
        at += n;
        return true;
    };
    if (pictureId && take(1) && (p[at - 1] & 0x80))
        take(1);
    if (layers && take(1)) {
        spatialId = (p[at - 1] >> 1) & 7;
        if (!flexible)
            take(1);  // TL0PICIDX
    }
    if (flexible && interPicture)
        for (int i = 0; i < 3 && take(1) && (p[at - 1] & 0x01); ++i) {
        }
    if (structure && take(1)) {
        const uint8_t ss = p[at - 1];
        const int spatialLayers = ss >> 5;
        if (ss & 0x10)
            take(size_t(spatialLayers + 1) * 4);
        if ((ss & 0x08) && take(1)) {
            const int groups = p[at - 1];
            for (int g = 0; g < groups && take(1); ++g)
                take((p[at - 1] >> 2) & 3);
        }
    }
    if (!readable) {
        picture.damaged = true;
        return;
    }
    if (layerStart) {
        picture.newUnit();
        if (!startSeen_) {
            startSeen_ = true;
            picture.keyframe = !interPicture && spatialId == 0 && vp9HeaderSaysKey(p + at, length - at);
        }
    } else if (picture.units().empty()) {
        picture.damaged = true;
        return;
    }
    picture.append(p + at, length - at);
}

}  // namespace kvn::telemost
