/*
 * Three separate decisions for a sender, driven by the times passed in rather than a clock of
 * their own. step yields the rate, which encoderAction compares with the open encoder's together
 * with targetChanged. RateController and KeyframeGate keep state between pictures and take no
 * lock, while encoderAction keeps none.
 */
#include "meetings/media/send_rate.h"

#include <algorithm>
#include <cstdlib>

namespace kvn::telemost {

namespace {

constexpr int64_t kDecreaseSpacingUs = 1000000;
constexpr int64_t kClimbAfterUs = 4000000;
constexpr int64_t kRateReopenUs = 3000000;

}  // namespace

int RateController::step(int targetKbps, bool reported, int lossPercent, int64_t nowUs)
{
    targetChanged_ = targetKbps != lastTarget_;
    if (targetChanged_) {
        lastTarget_ = current_ = targetKbps;
        lastChangeUs_ = nowUs;
    }
    if (reported) {
        if (lossPercent > rules_.cutAbovePercent) {
            if (!decreased_ || nowUs - lastDecreaseUs_ > kDecreaseSpacingUs) {
                const int floor = std::max(targetKbps / rules_.floorDivisor, rules_.floorKbps);
                // With the meeting rules and a 1500 target, successive cuts give 1275, 1083, 920,
                // 782 and then the floor of 750.
                current_ = std::max(current_ * rules_.keepPercent / 100, floor);
                lastDecreaseUs_ = nowUs;
                decreased_ = true;
            }
            // Stamped even when the spacing forbids another cut, so the climb waits 4 s from the
            // last bad report.
            lastChangeUs_ = nowUs;
        } else if (lossPercent >= rules_.holdFromPercent) {
            lastChangeUs_ = nowUs;  // hold
        }
    }
    if (current_ < targetKbps && nowUs - lastChangeUs_ > kClimbAfterUs) {
        // The added 1 keeps rates below 10 moving, where a tenth truncates to nothing; 1000
        // becomes 1101.
        current_ = std::min(current_ * 11 / 10 + 1, targetKbps);
        lastChangeUs_ = nowUs;
    }
    return current_;
}

bool KeyframeGate::take(bool requested, int64_t nowUs)
{
    // A refusal changes nothing, so the spacing runs from the last forced frame. The first request
    // is served at once.
    if (!requested || (forcedBefore_ && nowUs - lastForcedUs_ < spacingUs_))
        return false;
    lastForcedUs_ = nowUs;
    forcedBefore_ = true;
    return true;
}

EncoderAction encoderAction(const EncoderShape& encoder, int width, int height, int fps, int kbps, int targetKbps,
                            bool targetChanged, int64_t nowUs, int64_t lastOpenUs)
{
    const bool sameShape = encoder.width == width && encoder.height == height && encoder.fps == fps;
    if (encoder.open && sameShape && encoder.kbps != kbps && !encoder.fixedRate)
        return EncoderAction::LiveRate;
    if (!encoder.open || !sameShape)
        return EncoderAction::Reopen;
    // From here on the encoder is open in the right shape but cannot change its rate live.
    if (encoder.kbps == kbps)
        return EncoderAction::Keep;
    // Small adaptive steps wait for a larger one, a return to the target
    // or the user's own change; at most once per 3 s for rate alone.
    const bool large = kbps == targetKbps || std::abs(kbps - encoder.kbps) * 100 > encoder.kbps * 15;
    // For an encoder at 1500 with that target, 1275 is exactly 15 % away and keeps it; 1083
    // reopens it once the 3 s are over.
    return targetChanged || (large && nowUs - lastOpenUs > kRateReopenUs) ? EncoderAction::Reopen
                                                                          : EncoderAction::Keep;
}

}  // namespace kvn::telemost
