#pragma once
// Frame numbers from capture times: a session keeps a steady output rate
// whatever the renderer's cadence, skipping pictures that land on a number
// already used; the numbers no picture filled are the session's to count.
// Encode thread.
#include <cstdint>

namespace kvn::enc {

class FrameTimeline {
public:
    struct Placement {
        bool encode = false;      // false: the number was used already
        std::int64_t frame = 0;   // the frame number when encoded
    };

    // `ideal`: the picture's position in output frames since the first one.
    Placement place(double ideal);
    // The picture placed last was sent as frame `frame`.
    void commit(std::int64_t frame) { last_ = frame; }
    std::int64_t lastFrame() const { return last_; }
    double averageStep() const { return averageStep_; }

private:
    std::int64_t last_ = -1;
    double lastIdeal_ = 0;
    double phase_ = 0;
    double averageStep_ = 0;
};

}  // namespace kvn::enc
