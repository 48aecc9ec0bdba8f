#include "outputs/encoder/frame_budget.h"

#include <algorithm>

namespace kvn::enc {

namespace {
// What a pause of the pictures may save up: two frames, so that after one
// the encoder does not catch up in a run.
constexpr double kMostCredit = 2.0;
}  // namespace

bool FrameBudget::encodes(std::int64_t n, std::int64_t sinceEncoded, bool fresh, double share, int maxGap)
{
    // Each frame earns the encoder the share of a frame it keeps up with;
    // an encoded frame costs a whole one (Bresenham's line, in frames).
    if (asked_ >= 0 && n > asked_)
        credit_ = std::min(kMostCredit, credit_ + double(n - asked_) * std::max(share, 0.0));
    asked_ = std::max(asked_, n);
    const bool encode = share >= 1.0 || sinceEncoded >= std::max(maxGap, 1) || (fresh && credit_ >= 1.0);
    if (encode)
        credit_ = share >= 1.0 ? 0.0 : credit_ - 1.0;
    return encode;
}

}  // namespace kvn::enc
