#pragma once
// A spell of dropped pictures or frames as the log tells it: a line when it
// begins, one every 30 s while it lasts and one when it ends, 3 s after the
// last drop; never a line a second. GUI thread.
#include <cstdint>

namespace kvn {

class DropSpell {
public:
    enum class Turn { None, Began, Lasts, Ended };

    // A spell begins with an interval of at least `least` drops (a frame
    // now and then on a busy machine is no spell to tell of).
    explicit DropSpell(std::int64_t least = 1) : least_(least) {}

    // Once a second: the drops of the interval that just ended.
    Turn note(double nowMs, std::int64_t dropped);
    bool running() const { return running_; }
    // Drops since the spell began.
    std::int64_t total() const { return total_; }
    // Drops since the last line that told of the spell; the count starts again.
    std::int64_t takeSinceTold();
    // Seconds since the spell began.
    double seconds(double nowMs) const { return (nowMs - began_) / 1000.0; }

private:
    std::int64_t least_;
    bool running_ = false;
    double began_ = 0;
    double told_ = 0;
    double lastDrop_ = 0;
    std::int64_t total_ = 0;
    std::int64_t sinceTold_ = 0;
};

}  // namespace kvn
