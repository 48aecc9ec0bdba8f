#include "render/frame_cadence.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kvn {

void FrameCadence::note(double busyMs, double periodMs)
{
    busy_[next_] = std::isfinite(busyMs) ? std::max(busyMs, 0.0) : 0.0;
    next_ = (next_ + 1) % kWindow;
    noted_ = std::min(noted_ + 1, kWindow);
    if (!(periodMs > 0)) {
        ticks_ = 1;
        return;
    }
    const auto ticksFor = [periodMs](double ms) { return std::ceil(std::min(ms * kHeadroom / periodMs, 1e6)); };
    // Dear frames slow the typical cadence by half at most: a run of stalls
    // must not leave the show at a few frames a second until it is forgotten.
    const double typical = std::max(ticksFor(typicalMs()), 1.0);
    const double ticks = std::max(typical, std::min(ticksFor(dearMs()) - 1, 2 * typical));
    // Slower by one tick a frame at most: a frame is then never more than a
    // tick later than the spacing before it.
    ticks_ = std::clamp(int(ticks), 1, std::min(ticks_ + 1, kMostTicks));
}

double FrameCadence::costAt(std::size_t rank) const
{
    if (rank >= noted_)
        return 0;
    std::array<double, kWindow> sorted = busy_;
    const auto end = sorted.begin() + std::ptrdiff_t(noted_);
    const auto at = sorted.begin() + std::ptrdiff_t(rank);
    std::nth_element(sorted.begin(), at, end, std::greater<>());
    return *at;
}

}  // namespace kvn
