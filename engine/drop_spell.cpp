/*
 * Turns the drop count of each interval into the turns of a spell: note() moves the state and adds
 * up the drops, and takeSinceTold() empties the count kept between told lines.
 */
#include "engine/drop_spell.h"

namespace kvn {

namespace {
constexpr double kRetellMs = 30000;
constexpr double kQuietMs = 3000;
}  // namespace

DropSpell::Turn DropSpell::note(double nowMs, std::int64_t dropped)
{
    if (dropped > 0 && (running_ || dropped >= least_)) {
        lastDrop_ = nowMs;
        sinceTold_ += dropped;
        if (!running_) {
            running_ = true;
            began_ = told_ = nowMs;
            total_ = dropped;
            return Turn::Began;
        }
        total_ += dropped;
        if (nowMs - told_ >= kRetellMs) {
            told_ = nowMs;
            return Turn::Lasts;
        }
        return Turn::None;
    }
    if (dropped > 0)
        return Turn::None;  // too few to begin a spell
    // With the last drop noted at 10000 ms, the first interval without drops from 13000 ms on ends
    // the spell.
    if (running_ && nowMs - lastDrop_ >= kQuietMs) {
        running_ = false;
        return Turn::Ended;
    }
    return Turn::None;
}

std::int64_t DropSpell::takeSinceTold()
{
    const std::int64_t n = sinceTold_;
    sinceTold_ = 0;
    return n;
}

}  // namespace kvn
