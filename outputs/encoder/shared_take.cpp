#include "outputs/encoder/shared_take.h"

#include <algorithm>
#include <cmath>

namespace kvn::enc {

SharedTake::SharedTake(std::int64_t startUs, double fps) : startUs_(startUs), fps_(std::max(fps, 1.0)) {}

std::int64_t SharedTake::align(std::int64_t alignedUs)
{
    std::lock_guard lock(mutex_);
    if (alignedUs_ == 0)
        alignedUs_ = alignedUs;
    return alignedUs_;
}

std::int64_t SharedTake::record(std::int64_t last)
{
    std::lock_guard lock(mutex_);
    if (frames_ >= 0)
        return std::min(last, frames_ - 1);
    recorded_ = std::max(recorded_, last);
    return last;
}

std::int64_t SharedTake::stop(std::int64_t atUs)
{
    std::lock_guard lock(mutex_);
    if (frames_ >= 0)
        return frames_;
    // A frame a file recorded before the stop stays in the take: the stop
    // rounds to the nearest frame, a picture's frame may lie past it.
    const std::int64_t originUs = alignedUs_ != 0 ? alignedUs_ : startUs_;
    const auto spanned = std::int64_t(std::llround(fps_ * double(atUs - originUs) / 1e6));
    frames_ = std::max({spanned, recorded_ + 1, std::int64_t(0)});
    return frames_;
}

std::int64_t SharedTake::frames() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

}  // namespace kvn::enc
