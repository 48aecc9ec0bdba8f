/*
 * Judges from the fill of a ring buffer how much sound has to wait in it. Per block, update
 * measures what arrived, follows the running level and derives a target fill from the falls kept
 * in a ring of one-second slots; it answers with silence, a skip or a one-frame correction. After
 * a read, consumed has to report what was taken, because the next update measures arrivals against
 * expected_.
 */
#include "audio/drift_estimator.h"

#include "audio/audio_format.h"

#include <algorithm>
#include <limits>

namespace kvn {
namespace {

constexpr std::int64_t kBlock = kBlockFrames;
constexpr std::int64_t kStallFrames = 14399;      // 30 blocks (300 ms) without new frames: reset
constexpr std::int64_t kPrimeFrames = 14400;      // 30 blocks of history before playing
constexpr std::int64_t kSlotFrames = 47999;       // 100 blocks (1 s) per history slot
constexpr std::int64_t kMaxExcessFrames = 7200;   // beyond 150 ms too much, skip at once

}  // namespace

void DriftEstimator::reset()
{
    priming_ = true;
    level_ = expected_ = blocks_ = stalled_ = 0;
    slots_ = {};
    slotIndex_ = slotBlocks_ = 0;
}

void DriftEstimator::window(std::int64_t& jitter, std::int64_t& peak) const
{
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();
    jitter = 0;
    peak = none;
    // Runs from the oldest slot to the current one, so peak holds only earlier highs when a later
    // slot's min is set against it.
    for (int k = 1; k <= kSlots; ++k) {
        const Slot& slot = slots_[std::size_t((slotIndex_ + k) % kSlots)];
        if (!slot.valid)
            continue;
        jitter = std::max(jitter, slot.maxDrop);
        if (peak != none)
            jitter = std::max(jitter, peak - slot.min);
        peak = std::max(peak, slot.max);
    }
}

void DriftEstimator::record()
{
    Slot& slot = slots_[std::size_t(slotIndex_)];
    if (!slot.valid) {
        slot = {level_, level_, 0, true};
    } else {
        slot.max = std::max(slot.max, level_);
        slot.min = std::min(slot.min, level_);
        slot.maxDrop = std::max(slot.maxDrop, slot.max - level_);
    }
    if (++slotBlocks_ * kBlock > kSlotFrames) {
        slotBlocks_ = 0;
        slotIndex_ = (slotIndex_ + 1) % kSlots;
        slots_[std::size_t(slotIndex_)].valid = false;
    }
}

std::int64_t DriftEstimator::update(std::int64_t available, bool& play, int& direction)
{
    direction = 0;
    const std::int64_t arrived = available - expected_;
    if (arrived <= 0) {
        ++stalled_;
        if (stalled_ * kBlock > kStallFrames && blocks_ > 0)
            reset();
    } else {
        stalled_ = 0;
    }

    // A reset just above leads here too: frames still in the ring then begin a new history at
    // level 0.
    if (blocks_ == 0) {
        if (available == 0) {
            play = false;
            expected_ = 0;
            return 0;
        }
    } else {
        level_ += std::max<std::int64_t>(arrived, 0) - kBlock;
    }
    ++blocks_;
    record();

    // record has just run, so at least one slot is valid and peak is a real level. With level_ 0,
    // peak 480 and jitter 960 the target is 960 + 480 = 1440 frames.
    std::int64_t jitter = 0, peak = 0;
    window(jitter, peak);
    // Two blocks of sound plus whatever the worst recent fall would eat from
    // the present fill.
    const std::int64_t target = 2 * kBlock + std::max<std::int64_t>(0, level_ - peak + jitter);

    std::int64_t skip = 0;
    if (priming_) {
        if (kBlock * blocks_ < kPrimeFrames || available < target) {
            play = false;
            expected_ = available;
            return 0;
        }
        priming_ = false;
        skip = available <= target + kBlock ? 0 : available - target;
    } else {
        // With a target of 1440, 1400 waiting frames give -1, 1440 to 1920 give 0, 1921 gives +1,
        // and more than 8640 skips down to the target.
        const std::int64_t excess = available - target;
        if (excess > kMaxExcessFrames)
            skip = excess;
        else
            direction = excess > kBlock ? 1 : excess < 0 ? -1 : 0;
    }
    play = true;
    expected_ = available - std::min(skip, available);
    return skip;
}

void DriftEstimator::consumed(std::uint64_t read, std::uint64_t wanted)
{
    const auto r = std::int64_t(read);
    expected_ = expected_ < r ? 0 : expected_ - r;
    // blocks_ and the slots are kept, so once 30 blocks are counted only the fill has to recover.
    if (read < wanted && !priming_)
        priming_ = true;
}

}  // namespace kvn
