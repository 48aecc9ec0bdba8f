/*
 * Passes frames from one producer to one consumer through ever-growing positions, which are
 * reduced modulo the capacity only when samples are copied. The producer alone stores written_ and
 * the consumer alone stores read_; each publishes its position after its copy is done. A clear
 * from another thread only sets a target, which the consumer adopts in settleReader at the start
 * of its next call.
 */
#include "audio/audio_ring.h"

#include <algorithm>
#include <cstring>

namespace kvn {
namespace {

// Far beyond any ring in use (2 s taps), and keeps frames + 1 from wrapping.
constexpr std::uint64_t kMaxRingFrames = std::uint64_t(1) << 32;

// Ids start at 1, so no ring has id 0.
std::atomic<std::uint64_t> lastRingId{0};

}  // namespace

// The clear is applied first, so frames it covers do not count as lag. With capacity 5, read 2 and
// write 6 leave 4 frames waiting and read stays; at write 7 the distance is 5, and the reader
// moves to 7.
ReaderPosition settleReaderPosition(std::uint64_t read, std::uint64_t write, std::uint64_t clearTo,
                                    std::uint64_t capacity)
{
    read = std::max(read, clearTo);
    if (read > write || write - read >= capacity)
        return {write, true};
    return {read, false};
}

// The members are initialised in declaration order, which data_ relies on for its size.
AudioRing::AudioRing(int channels, std::uint64_t frames)
    : channels_(std::max(channels, 1)),
      capacity_(std::min(frames, kMaxRingFrames) + 1),
      id_(lastRingId.fetch_add(1, std::memory_order_relaxed) + 1),
      data_(new float[capacity_ * std::uint64_t(channels_)]())
{
}

std::uint64_t AudioRing::available() const
{
    // Read-side positions first: the write position only grows, so it is
    // never older than them.
    const std::uint64_t read = std::max(read_.load(std::memory_order_acquire),
                                        clearTo_.load(std::memory_order_acquire));
    const std::uint64_t write = written_.load(std::memory_order_acquire);
    // A lost reader counts as having nothing waiting, because its next call moves it to the write
    // position.
    if (read >= write || write - read >= capacity_)
        return 0;
    return write - read;
}

std::uint64_t AudioRing::write(const float* source, std::uint64_t frames)
{
    const std::uint64_t write = written_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::uint64_t used = write - read;
    // The test keeps the unsigned subtraction from wrapping. With capacity 5, write 7 and read 4,
    // 3 slots are used and 1 is free, so of 3 new frames 1 is stored and 2 are dropped.
    const std::uint64_t space = used >= capacity_ - 1 ? 0 : capacity_ - 1 - used;
    const std::uint64_t n = std::min(frames, space);
    if (n < frames)
        dropped_.store(dropped_.load(std::memory_order_relaxed) + (frames - n), std::memory_order_relaxed);
    if (n == 0)
        return 0;
    copyIn(write, source, n);
    // Stored after the copy, so a consumer that sees the new position also sees the samples.
    written_.store(write + n, std::memory_order_release);
    return n;
}

// Consumer side: takes over a pending clear and recovers from a lost
// position before any frame is touched.
std::uint64_t AudioRing::settleReader()
{
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    // Loaded before the write position: a clear target is a former write position, so the one
    // loaded next cannot lie behind it.
    const std::uint64_t clearTo = clearTo_.load(std::memory_order_acquire);
    const std::uint64_t write = written_.load(std::memory_order_acquire);
    const ReaderPosition settled = settleReaderPosition(read, write, clearTo, capacity_);
    if (settled.resynced)
        resyncs_.store(resyncs_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (settled.read != read)
        read_.store(settled.read, std::memory_order_release);
    return settled.read;
}

std::uint64_t AudioRing::read(float* destination, std::uint64_t frames)
{
    const std::uint64_t read = settleReader();
    const std::uint64_t write = written_.load(std::memory_order_acquire);
    const std::uint64_t n = std::min(frames, write - read);
    if (n == 0)
        return 0;
    copyOut(read, destination, n);
    // Until this store the producer treats the copied slots as occupied and does not overwrite
    // them.
    read_.store(read + n, std::memory_order_release);
    return n;
}

void AudioRing::skip(std::uint64_t frames)
{
    const std::uint64_t read = settleReader();
    const std::uint64_t write = written_.load(std::memory_order_acquire);
    const std::uint64_t n = std::min(frames, write - read);
    if (n > 0)
        read_.store(read + n, std::memory_order_release);
}

void AudioRing::discardWaiting()
{
    // Called for its side effect: a lost position is still counted as a resync.
    settleReader();
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
}

// Only the target moves here, so the producer gains no room until the consumer's next call.
void AudioRing::clear()
{
    const std::uint64_t write = written_.load(std::memory_order_acquire);
    // A failed exchange reloads pending, so the loop ends once another thread's target is as far
    // on.
    std::uint64_t pending = clearTo_.load(std::memory_order_relaxed);
    // Several threads may clear; the target only moves forward.
    while (pending < write && !clearTo_.compare_exchange_weak(pending, write, std::memory_order_release,
                                                              std::memory_order_relaxed)) {
    }
}

void AudioRing::copyIn(std::uint64_t position, const float* source, std::uint64_t frames)
{
    // With capacity 5, 3 frames at position 8 start in slot 3: two fill slots 3 and 4, the third
    // goes to slot 0.
    const std::uint64_t slot = position % capacity_;
    const std::uint64_t first = std::min(frames, capacity_ - slot);
    const std::size_t width = std::size_t(channels_);
    std::memcpy(data_.get() + slot * width, source, first * width * sizeof(float));
    if (frames > first)
        std::memcpy(data_.get(), source + first * width, (frames - first) * width * sizeof(float));
}

void AudioRing::copyOut(std::uint64_t position, float* destination, std::uint64_t frames) const
{
    const std::uint64_t slot = position % capacity_;
    const std::uint64_t first = std::min(frames, capacity_ - slot);
    const std::size_t width = std::size_t(channels_);
    std::memcpy(destination, data_.get() + slot * width, first * width * sizeof(float));
    if (frames > first)
        std::memcpy(destination + first * width, data_.get(), (frames - first) * width * sizeof(float));
}

}  // namespace kvn
