#include "outputs/encoder/frame_timeline.h"

#include <algorithm>
#include <cmath>

namespace kvn::enc {

FrameTimeline::Placement FrameTimeline::place(double ideal)
{
    Placement placement;
    if (last_ < 0) {
        // Frame 0 for a take that begins with its first picture; later for
        // one that began before it.
        phase_ = ideal - std::round(ideal);
        averageStep_ = 0;
        lastIdeal_ = ideal;
        placement.encode = true;
        placement.frame = std::max<std::int64_t>(0, std::llround(ideal));
        return placement;
    }
    const double diff = ideal - lastIdeal_;
    // A jump against the usual step re-phases the rounding rather than
    // making a duplicate or a gap out of jitter.
    if (averageStep_ > 0 && std::abs(diff - averageStep_) > 0.25)
        phase_ = ideal - std::round(ideal);
    const double step = std::clamp(diff, 0.05, 8.0);
    averageStep_ = averageStep_ == 0 ? step : averageStep_ + 0.1 * (step - averageStep_);
    lastIdeal_ = ideal;
    const auto n = std::int64_t(std::llround(ideal - phase_));
    if (n <= last_)
        return placement;
    placement.encode = true;
    placement.frame = n;
    return placement;
}

}  // namespace kvn::enc
