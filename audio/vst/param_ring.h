#pragma once
// A single-producer, single-consumer ring of 4096 parameter values with
// free-running 32-bit counters: it holds write - read entries and has room
// while that is at most 4095. The producer writes the entry before it
// publishes the counter (release), the consumer reads the counter before the
// entry (acquire). Nothing allocates after construction.
#include <array>
#include <atomic>
#include <cstdint>

namespace kvn::vst {

struct ParamPoint {
    std::uint32_t id = 0;
    double value = 0.0;  // normalised
};

class ParamRing {
public:
    static constexpr std::uint32_t kSize = 4096;

    // Producer. False when full.
    bool push(const ParamPoint& point)
    {
        const std::uint32_t write = write_.load(std::memory_order_relaxed);
        if (write - read_.load(std::memory_order_acquire) >= kSize)
            return false;
        entries_[write & kMask] = point;
        write_.store(write + 1, std::memory_order_release);
        return true;
    }
    bool hasRoom() const
    {
        return write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire) < kSize;
    }

    // Consumer: the oldest entry without taking it; false when empty.
    bool peek(ParamPoint& point) const
    {
        const std::uint32_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire))
            return false;
        point = entries_[read & kMask];
        return true;
    }
    // Consumer: drops the entry peek gave.
    void drop() { read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    bool pop(ParamPoint& point)
    {
        if (!peek(point))
            return false;
        drop();
        return true;
    }

private:
    static constexpr std::uint32_t kMask = kSize - 1;
    alignas(32) std::array<ParamPoint, kSize> entries_{};
    std::atomic<std::uint32_t> write_{0};
    std::atomic<std::uint32_t> read_{0};
};

}  // namespace kvn::vst
