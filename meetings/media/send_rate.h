#pragma once
// The video sender's loss-driven bit rate, once per picture: the user's
// target wins at once; reported loss above 15 % cuts the rate (to 85 %, at
// most once a second, never below half the target), 5 to 15 % holds it,
// and after 4 s without a change it climbs by a tenth plus 1 kbit/s back
// to the target. Integer arithmetic, as the Part's peers expect.
#include <cstdint>

namespace kvn::telemost {

class RateController {
public:
    // One picture at `nowUs` with the user's `targetKbps`; a new report's
    // loss in percent when `reported`. Returns the rate to encode at.
    int step(int targetKbps, bool reported, int lossPercent, int64_t nowUs);
    int current() const { return current_; }

private:
    int current_ = 0;
    int lastTarget_ = -1;
    int64_t lastChangeUs_ = 0;
    int64_t lastDecreaseUs_ = 0;
    bool decreased_ = false;
};

// Forced key frames at most every 500 ms: a request waits for the first
// picture after that.
class KeyframeGate {
public:
    static constexpr int64_t kSpacingUs = 500000;
    // Whether the picture at `nowUs` is forced to be a key frame; a request
    // (`requested`) that cannot be served yet stays pending with the caller.
    bool take(bool requested, int64_t nowUs);

private:
    int64_t lastForcedUs_ = 0;
    bool forcedBefore_ = false;
};

}  // namespace kvn::telemost
