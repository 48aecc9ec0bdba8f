#pragma once
// A frame clock whose time moves only when the test moves it: a shot fires
// when the simulated time reaches it, so pacing is checked exactly.
#include "engine/frame_clock.h"

#include <optional>
#include <vector>

namespace kvn::test {

class SimulatedFrameClock final : public FrameClock {
public:
    double nowMs() const override { return now; }
    void arm(int ms) override
    {
        delays.push_back(ms);
        due = now + ms;
    }
    void stop() override { due.reset(); }
    bool armed() const override { return due.has_value(); }

    // Fires every shot due up to `until`, time jumping to each; then time is `until`.
    void runUntil(double until)
    {
        while (due && *due <= until) {
            now = *due;
            due.reset();
            if (fire)
                fire();
        }
        now = std::max(now, until);
    }

    double now = 0;
    std::optional<double> due;
    std::vector<int> delays;  // every arm, in order
};

}  // namespace kvn::test
