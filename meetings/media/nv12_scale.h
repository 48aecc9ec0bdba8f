#pragma once
// Scaling an NV12 picture down to a pixel budget (bilinear, 8-bit weights),
// as the video sender does when the peer limits the picture size.
#include "meetings/media/video_encoder.h"

namespace kvn::telemost {

// The size `width` x `height` takes under `maxPixels`: scaled by the square
// root of the ratio, even, at least 32 x 32.
void scaledSize(int width, int height, int maxPixels, int& outWidth, int& outHeight);
// The picture scaled to fit `maxPixels` when it is above it (and whole);
// otherwise left as it is. True when it was scaled.
bool scaleToBudget(Nv12Picture& picture, int maxPixels);

}  // namespace kvn::telemost
