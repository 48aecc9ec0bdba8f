/*
 * Pairs by comparing only the fronts of two queues, the oldest fill with the oldest key. addFill
 * and addKey queue a frame and run match at once; matchAt runs it again without a new frame, so
 * waiting ones still time out when a capture stops. Capture times decide what belongs together,
 * arrival times how long to wait. The deliver function runs with the mutex held and must not call
 * back into the pairer.
 */
#include "devices/decklink/key_pairer.h"

#include <algorithm>
#include <cstdlib>

namespace kvn::decklink {

namespace {

constexpr std::int64_t kKeyAliveSlackUs = 20000;  // beyond three frames
constexpr std::size_t kMostWaiting = 3;

}  // namespace

KeyPairer::KeyPairer(Deliver deliver) : deliver_(std::move(deliver)) {}

void KeyPairer::addFill(FillFrame fill, std::int64_t time, std::int64_t arrival)
{
    fill.time = time;
    fill.arrival = arrival;
    std::lock_guard lock(mutex_);
    // Keys still queued can match even after the key has stopped counting as alive.
    if (keyAliveAt(arrival) || !keys_.empty()) {
        // Queue::push does not check for room, so a slot is freed first.
        if (fills_.full())
            unmatchedFill(arrival);
        fills_.push(std::move(fill));
        match(arrival);
        return;
    }
    // Older fills leave first, which keeps the pictures in order.
    flushFills();
    deliverWithoutKey(fill);
}

void KeyPairer::addKey(KeyPlane key, std::int64_t time, std::int64_t arrival)
{
    key.time = time;
    key.arrival = arrival;
    std::lock_guard lock(mutex_);
    lastKeyArrival_ = arrival;
    if (!keyExpected_)
        return;  // a key the status has refused: dropped, not counted
    if (keys_.full()) {
        ++stats_.keyDropped;
        keys_.pop();
    }
    keys_.push(std::move(key));
    match(arrival);
}

void KeyPairer::match(std::int64_t now)
{
    // With 40000 us frames half is 20000: a fill at 100000 pairs with a key at 85000, drops a key
    // at 70000 as too old, and is itself given up against a key at 130000.
    const std::int64_t half = frameDuration_ / 2;
    while (!fills_.empty() && !keys_.empty()) {
        FillFrame& fill = fills_.front();
        const KeyPlane& key = keys_.front();
        const std::int64_t diff = fill.time - key.time;
        if (std::llabs(diff) <= half) {
            const double skew = double(std::llabs(diff));
            // Both arguments refer to the queue fronts, so the pops come after delivery.
            deliver_(fill, &key);
            // A running mean that moves 1/32 of the way: from 1000, a skew of 4200 gives 1100.
            stats_.skewMeanUs = firstPair_ ? skew : stats_.skewMeanUs + (skew - stats_.skewMeanUs) / 32;
            firstPair_ = false;
            stats_.skewMaxUs = std::max(stats_.skewMaxUs, skew);
            ++stats_.pairs;
            fills_.pop();
            keys_.pop();
        } else if (diff > half) {  // the key is older than the fill by more than half a frame
            ++stats_.keyDropped;
            keys_.pop();
        } else {
            unmatchedFill(now);
        }
    }
    // At 40000 us a frame waits 30000 us at most before a match lets it go.
    const std::int64_t patience = 3 * frameDuration_ / 4;
    while (!fills_.empty() && (now - fills_.front().arrival > patience || fills_.size() > kMostWaiting))
        unmatchedFill(now);
    while (!keys_.empty() && (now - keys_.front().arrival > patience || keys_.size() > kMostWaiting)) {
        ++stats_.keyDropped;
        keys_.pop();
    }
}

void KeyPairer::flushFills()
{
    while (!fills_.empty()) {
        deliverWithoutKey(fills_.front());
        fills_.pop();
    }
}

void KeyPairer::matchAt(std::int64_t now)
{
    std::lock_guard lock(mutex_);
    match(now);
}

void KeyPairer::reset()
{
    std::lock_guard lock(mutex_);
    fills_.clear();
    keys_.clear();
    lastKeyArrival_ = 0;
}

void KeyPairer::setFrameDuration(std::int64_t us)
{
    if (us <= 0)
        return;
    std::lock_guard lock(mutex_);
    frameDuration_ = us;
}

void KeyPairer::setKeyExpected(bool expected)
{
    std::lock_guard lock(mutex_);
    keyExpected_ = expected;
    if (expected)
        return;
    keys_.clear();
    flushFills();
}

KeyPairer::Stats KeyPairer::stats(std::int64_t now) const
{
    std::lock_guard lock(mutex_);
    Stats copy = stats_;
    copy.keyAlive = keyAliveAt(now);
    return copy;
}

void KeyPairer::zeroStats()
{
    std::lock_guard lock(mutex_);
    stats_ = {};
    // Lets the next skew start the mean instead of pulling it up slowly from zero.
    firstPair_ = true;
}

bool KeyPairer::keyAliveAt(std::int64_t now) const
{
    // At 40000 us per frame the key counts as alive for under 140000 us after its last arrival;
    // zero means none was seen.
    return keyExpected_ && lastKeyArrival_ != 0 && now - lastKeyArrival_ < 3 * frameDuration_ + kKeyAliveSlackUs;
}

// The oldest fill leaves unpaired: dropped while the key is alive (the
// picture on screen stays), else shown without a key.
void KeyPairer::unmatchedFill(std::int64_t now)
{
    if (keyAliveAt(now))
        ++stats_.fillDropped;
    else
        deliverWithoutKey(fills_.front());
    fills_.pop();
}

void KeyPairer::deliverWithoutKey(FillFrame& fill)
{
    deliver_(fill, nullptr);
    ++stats_.withoutKey;
}

}  // namespace kvn::decklink
