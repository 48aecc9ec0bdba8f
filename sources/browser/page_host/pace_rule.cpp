/*
 * Doubles the halves on a busy tick, up to kMostHalves, and halves them after enough calm ones,
 * counted in the caller's PaceTicks.
 */
#include "sources/browser/page_host/pace_rule.h"

#include <algorithm>

namespace kvn {

namespace {

constexpr std::int64_t kLateTickMs = kPaceMs * 3 / 2;
constexpr double kBusy = 0.7;
constexpr double kRoomy = 0.35;
constexpr int kRoomyTicks = 10;
constexpr int kSteadyTicks = 30;

}  // namespace

int nextHalves(int halves, double share, std::int64_t elapsedMs, PaceTicks& ticks)
{
    if (share > kBusy || elapsedMs > kLateTickMs) {
        ticks = {};
        return std::min(halves * 2, kMostHalves);
    }
    // A share of 0.5 clears roomy yet still counts as steady: 30 such ticks take 8 halves to 4.
    ticks.roomy = share < kRoomy ? ticks.roomy + 1 : 0;
    ++ticks.steady;
    if (halves > 1 && (ticks.roomy >= kRoomyTicks || ticks.steady >= kSteadyTicks)) {
        ticks = {};
        return halves / 2;
    }
    return halves;
}

}  // namespace kvn
