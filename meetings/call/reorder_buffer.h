#pragma once
// Received video packets put back in sequence order, waiting a bounded
// time for a missing one: 30 ms plus 1.5 times the loss estimate (the
// longest a recovered packet has kept a hole open lately, decaying to
// 40 ms), clamped to 60..300 ms; at once when 3000 packets wait. The
// decode thread's own; times are steady-clock microseconds.
#include "meetings/call/media_counters.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace kvn::call {

class ReorderBuffer {
public:
    using Sink = std::function<void(const std::vector<std::uint8_t>& packet)>;
    static constexpr std::size_t kGiveUpSize = 3000;

    ReorderBuffer(MediaCounters& counters, std::int64_t startUs) : counters_(counters), lastTickUs_(startUs) {}

    // A pass begins: the loss estimate decays by 10 ms a second.
    void tick(std::int64_t nowUs);
    // One packet by its 16-bit sequence number; what is now in order goes to `sink`.
    void push(std::uint16_t sequence, std::vector<std::uint8_t> packet, std::int64_t arrivalUs, const Sink& sink);
    // Hands on what is in order, or what follows a hole waited for long enough.
    void drain(std::int64_t t, const Sink& sink);

    bool waitingForHole() const { return gapStartUs_ != 0; }
    std::int64_t waitUs() const;
    double lossEstimateUs() const { return lossEstimateUs_; }

private:
    MediaCounters& counters_;
    std::map<std::int64_t, std::vector<std::uint8_t>> packets_;
    std::int64_t highest_ = -1;
    std::int64_t next_ = -1;
    std::int64_t gapStartUs_ = 0;
    double lossEstimateUs_ = 80000.0;
    std::int64_t lastTickUs_;
};

}  // namespace kvn::call
