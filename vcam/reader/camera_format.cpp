/*
 * Turns a sender's size and rate into the figures a client needs, and stamps samples with times
 * that run on from one another. Both take their picture duration from durationOf, so they agree
 * until a sink's report changes the clock.
 */
#include "vcam/reader/camera_format.h"

#include <algorithm>
#include <cmath>

namespace softcam {

namespace {

constexpr float kDefaultRate = 60;
constexpr float kLimit = 2147483648.0f;  // 2^31

// NaN fails the comparison too and becomes 60.
float rateOf(float framerate) { return framerate > 0 ? framerate : kDefaultRate; }

int durationOf(float framerate)
{
    const float rate = std::clamp(rateOf(framerate), 1.0f, 1000.0f);
    return int(std::lround(1000.0f / rate));
}

}  // namespace

CameraFormat cameraFormat(int width, int height, float framerate)
{
    CameraFormat format;
    format.width = width;
    format.height = height;
    format.rate = rateOf(framerate);
    format.bitRate = std::uint32_t(std::min(float(width) * float(height) * 24.0f * format.rate, kLimit));
    format.frameInterval = std::llround(std::min(10000000.0f / format.rate, kLimit));
    // Rows are padded to 4 bytes: a width of 642 gives 1926, padded to 1928.
    format.imageSize = std::uint32_t(((std::uint32_t(width) * 3 + 3) & ~3u) * std::uint32_t(height));
    format.frameDurationMs = durationOf(framerate);
    return format;
}

void SampleClock::start(float framerate)
{
    nextStart_ = 0;
    durationMs_ = durationOf(framerate);
}

std::pair<std::int64_t, std::int64_t> SampleClock::next()
{
    const std::int64_t start = nextStart_;
    nextStart_ = start + std::int64_t(durationMs_) * 10000;
    return {start, nextStart_};
}

void SampleClock::report(long proportion, std::int64_t lateness)
{
    const long p = proportion > 0 ? proportion : 1;
    // Reports compound: 33 ms at 500 becomes 66, and a second 500 makes it 132.
    durationMs_ = int(std::clamp(long(durationMs_) * 1000 / p, 1L, 1000L));
    if (lateness > 0)
        nextStart_ += lateness;
}

}  // namespace softcam
