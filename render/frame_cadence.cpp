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
    if (ticks < kEvenFrom) {
        ticks_ = 1;
        return;
    }
    // Slower at most by a tick, or to a tick past what this frame took: a
    // frame then never comes more than a tick after the one before it, and a
    // machine that is suddenly far slower is followed at once.
    const double frameTicks = std::ceil(std::min(busy_[(next_ + kWindow - 1) % kWindow] / periodMs, 1e6));
    const int most = int(std::min(std::max(double(ticks_ + 1), frameTicks + 1), double(kMostTicks)));
    ticks_ = std::clamp(int(ticks), 1, most);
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
