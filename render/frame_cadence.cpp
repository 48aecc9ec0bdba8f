#include "render/frame_cadence.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kvn {

void FrameCadence::note(double busyMs, double periodMs)
{
    busy_[next_] = std::isfinite(busyMs) ? std::max(busyMs, 0.0) : 0.0;
    next_ = (next_ + 1) % kWindow;
    if (!(periodMs > 0)) {
        ticks_ = 1;
        return;
    }
    const double need = dearMs() * kHeadroom / periodMs;
    ticks_ = std::clamp(int(std::ceil(need)), 1, kMostTicks);
}

double FrameCadence::dearMs() const
{
    std::array<double, kWindow> sorted = busy_;
    const auto at = sorted.begin() + std::ptrdiff_t(kPassedOver);
    std::nth_element(sorted.begin(), at, sorted.end(), std::greater<>());
    return *at;
}

}  // namespace kvn
