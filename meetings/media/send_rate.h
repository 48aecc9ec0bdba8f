#pragma once
// The return encoders' decisions, once per picture, the guest calls' and
// the meetings' alike, with each service's values: the loss-driven bit rate
// (the user's target wins at once; reported loss above a threshold cuts
// the rate at most once a second, down to a floor, loss from a lower
// threshold holds it, and after 4 s without a change it climbs by a tenth
// plus 1 kbit/s back to the target), the spacing of forced key frames, and
// whether the open encoder changes its rate live, is opened again or is
// kept. Integer arithmetic, divisions truncating.
#include "meetings/media/video_encoder.h"

#include <cstdint>

namespace kvn::telemost {

// A service's rate rules. A cut keeps keepPercent of the rate, never going
// below max(target / floorDivisor, floorKbps).
struct RateRules {
    int cutAbovePercent;
    int holdFromPercent;
    int keepPercent;
    int floorDivisor;
    int floorKbps;
};
// The meeting senders': above 15 % to 85 %, never below half the target; 5 to 15 % holds.
inline constexpr RateRules kMeetingRateRules{15, 5, 85, 2, 0};

class RateController {
public:
    explicit RateController(RateRules rules = kMeetingRateRules) : rules_(rules) {}

    // One picture at `nowUs` with the user's `targetKbps`; a new report's
    // loss in percent when `reported`. Returns the rate to encode at.
    int step(int targetKbps, bool reported, int lossPercent, int64_t nowUs);
    int current() const { return current_; }
    // The target changed with the last step (the user's own change).
    bool targetChanged() const { return targetChanged_; }

private:
    const RateRules rules_;
    int current_ = 0;
    int lastTarget_ = -1;
    bool targetChanged_ = false;
    int64_t lastChangeUs_ = 0;
    int64_t lastDecreaseUs_ = 0;
    bool decreased_ = false;
};

// Forced key frames at most every `spacingUs`: a request waits for the
// first picture after that.
class KeyframeGate {
public:
    static constexpr int64_t kMeetingSpacingUs = 500000;
    explicit KeyframeGate(int64_t spacingUs = kMeetingSpacingUs) : spacingUs_(spacingUs) {}
    // Whether the picture at `nowUs` is forced to be a key frame; a request
    // (`requested`) that cannot be served yet stays pending with the caller.
    bool take(bool requested, int64_t nowUs);

private:
    const int64_t spacingUs_;
    int64_t lastForcedUs_ = 0;
    bool forcedBefore_ = false;
};

enum class EncoderAction { Keep, LiveRate, Reopen };
// What a picture of that size needs of the encoder: a live rate change when
// it takes one at the same size and frame rate; a reopen when none is open,
// the size or frame rate changed, or the rate still differs and either the
// target changed with this picture or (the rate is back at the target or
// moved by more than 15 %) 3 s passed since the last opening.
EncoderAction encoderAction(const EncoderShape& encoder, int width, int height, int fps, int kbps, int targetKbps,
                            bool targetChanged, int64_t nowUs, int64_t lastOpenUs);

}  // namespace kvn::telemost
