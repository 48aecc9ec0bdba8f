#include "sources/frame_size_limit.h"

#include "sources/picture_budget.h"

#include <cstring>

namespace kvn {

namespace {

// FFmpeg's image check (libavutil/imgutils.c) says so for every picture
// size it refuses, whichever reader asked: as no size it takes, or as past
// the decoder's max_pixels.
constexpr char kRefusedSizeFormat[] = "Picture size %ux%u is invalid\n";
constexpr char kPastPixelsFormat[] = "Picture size %ux%u exceeds specified max pixel count";

thread_local std::optional<FrameSize> refused;

}  // namespace

namespace {
bool pastSide(FrameSize size) { return size.width > kMostFrameSide || size.height > kMostFrameSide; }
}  // namespace

std::string pastFrameLimitText(FrameSize size)
{
    if (!pastSide(size))
        return pastPictureBudget(size.width, size.height);
    return "frame size " + std::to_string(size.width) + "x" + std::to_string(size.height) + " is past the limit";
}

bool pastFrameLimit(FrameSize size) { return pastSide(size) || !pastPictureBudget(size.width, size.height).empty(); }

void forgetRefusedFrameSize() { refused.reset(); }

std::optional<FrameSize> refusedFrameSize() { return refused; }

void noteFfmpegMessage(const char* format, va_list args)
{
    if (!format || (std::strcmp(format, kRefusedSizeFormat) != 0 &&
                    std::strncmp(format, kPastPixelsFormat, sizeof kPastPixelsFormat - 1) != 0))
        return;
    va_list copy;
    va_copy(copy, args);
    const unsigned width = va_arg(copy, unsigned);
    const unsigned height = va_arg(copy, unsigned);
    va_end(copy);
    refused = FrameSize{int(width > 0x7fffffffu ? 0x7fffffffu : width), int(height > 0x7fffffffu ? 0x7fffffffu : height)};
}

}  // namespace kvn
