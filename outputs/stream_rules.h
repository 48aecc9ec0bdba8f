#pragma once
// The rules by which a stream start shapes its encoders: which streams may
// share one, how a Multi-Bitrate rendition borrows Stream 1's address, and
// how square and vertical streams are cut from the programme.
#include "model/streaming_destination.h"

#include <string>

namespace kvn {

struct StreamingQualitySettings;
struct StreamQuality;

// Equal keys share one encoder: quality name, size, bit rate, codec,
// profile, hardware choice, source, channels, key-frame text, preset, aspect
// and container, joined by "|".
std::string streamEncoderKey(const StreamQuality& quality, bool hardware, const StreamingQualitySettings& record,
                             const std::string& keyframe, const std::string& container);

// Stream `index` (0-based, above 0) as a rendition of Stream 1 as stored:
// its address, credentials and user agent with the key's first "%i" made
// index + 1 (else "_" + (index + 1) appended to a non-empty key); its own
// quality and encoder choice, never Stream 1's quality.
StreamingDestination streamRendition(const StreamingDestination& first, const StreamingDestination& own, int index);

// The encoded size and the capture window of a stream of `width` x `height`
// cut from a programme of `outputWidth` x `outputHeight`: square ("Square…"
// aspect) and vertical ("Vertical…", or taller than wide) streams take the
// programme scaled to their height and keep its centre.
struct StreamShape {
    int width = 0;
    int height = 0;
    int captureWidth = 0;  // 0: the encoded size
    int captureHeight = 0;
    int cropX = 0;
};
StreamShape streamShape(int width, int height, const std::string& aspect, int outputWidth, int outputHeight);

}  // namespace kvn
