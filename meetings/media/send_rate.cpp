#include "meetings/media/send_rate.h"

#include <algorithm>

namespace kvn::telemost {

int RateController::step(int targetKbps, bool reported, int lossPercent, int64_t nowUs)
{
    if (targetKbps != lastTarget_) {
        lastTarget_ = current_ = targetKbps;
        lastChangeUs_ = nowUs;
    }
    if (reported) {
        if (lossPercent > 15) {
            if (!decreased_ || nowUs - lastDecreaseUs_ > 1000000) {
                current_ = std::max(targetKbps / 2, current_ * 85 / 100);
                lastDecreaseUs_ = nowUs;
                decreased_ = true;
            }
            lastChangeUs_ = nowUs;
        } else if (lossPercent >= 5) {
            lastChangeUs_ = nowUs;  // hold
        }
    }
    if (current_ < targetKbps && nowUs - lastChangeUs_ > 4000000) {
        current_ = std::min(current_ * 11 / 10 + 1, targetKbps);
        lastChangeUs_ = nowUs;
    }
    return current_;
}

bool KeyframeGate::take(bool requested, int64_t nowUs)
{
    if (!requested || (forcedBefore_ && nowUs - lastForcedUs_ < kSpacingUs))
        return false;
    lastForcedUs_ = nowUs;
    forcedBefore_ = true;
    return true;
}

}  // namespace kvn::telemost
